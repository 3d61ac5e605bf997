// The 36 fields of the header record in record order, each with its member
// and the unit its raw value is in, for the formats that list every field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "dataset/MeasurementHeader.h"

namespace keldran {

struct HeaderField {
    const char* name;  // the MeasurementHeader member's name
    const char* unit;  // of the raw value; "" when it has none
    std::variant<int16_t MeasurementHeader::*, float MeasurementHeader::*,
                 std::string MeasurementHeader::*>
        member;
};

std::span<const HeaderField> headerFields();

}  // namespace keldran
