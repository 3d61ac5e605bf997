// The header's text fields and date as a reader of today expects them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// MeasuredDate and MeasuredTime as ISO 8601, without a zone (the record keeps
// none): "1998-04-08T10:23:45", or "1998-04-08T10:23" when the time has no
// seconds, or the date alone when the time is blank or does not parse.
// The date is year, month, day with "/", "-" or "." between them (a two-digit
// year is 1969 to 2068, as POSIX reads %y) or eight digits YYYYMMDD; the time
// is hours and minutes, and seconds if present, with ":" between them.
// nullopt when the date does not parse or is no day of the calendar.
std::optional<std::string> measuredAtIso(std::string_view dateBytes, std::string_view timeBytes);

}  // namespace keldran
