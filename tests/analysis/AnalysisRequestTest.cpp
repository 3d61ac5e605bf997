/*
 * Checks how the texts of the analysis options become an AnalysisRequest, from the smallest piece
 * to the whole: one temperature, a range of two, the choice for Tg, the segment, and then the
 * options together. The parsers return a Parsed, which tests as true and holds a value, or tests
 * as false and holds an error message. Messages are matched by a fragment or by their start, so
 * the rest of their wording may change. The tests of the whole request also fix the defaults and
 * which options may be given together.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisRequest.h"

namespace keldran::analysis {
namespace {

TEST(AnalysisRequest, TemperaturesInKelvinOrCelsius) {
    struct Case {
        const char* text;
        double kelvin;
    };
    // Without a letter the number is in kelvin. -273.15C is exactly 0 K and still accepted, while
    // -273.16C is refused in the next test.
    const Case cases[] = {
        {"350", 350.0},    {"350.5", 350.5},    {"350K", 350.0},      {"350k", 350.0},
        {"76.85C", 350.0}, {"25C", 298.15},     {"25c", 298.15},      {"-40C", 233.15},
        {"-273.15C", 0.0}, {"0", 0.0},          {"-0", 0.0},          {".5", 0.5},
        {"1.", 1.0},       {"0.001C", 273.151}, {"2621.36", 2621.36},
    };
    for (const Case& c : cases) {
        Parsed<double> t = parseTemperature(c.text);
        ASSERT_TRUE(t) << c.text << ": " << t.error;
        // The Celsius offset is added in decimal: exactly the nearest double.
        EXPECT_EQ(*t.value, c.kelvin) << c.text;
    }
}

TEST(AnalysisRequest, TemperatureErrorsAreOneLineReasons) {
    // Forms that a general number reader would take are refused too: a plus sign, an exponent,
    // hexadecimal, nan and inf. 35O ends in a letter O, not a zero.
    const char* bad[] = {"",       "abc", "+5", "1e3", " 350", "350 ",  "nan", "inf",
                         "1.2.3",  "C",   "-",  ".",   "0x10", "350CK", "35O", "1234567890123456",
                         "350\x1b"};
    for (const char* text : bad) {
        Parsed<double> t = parseTemperature(text);
        EXPECT_FALSE(t) << text;
        EXPECT_NE(t.error.find("is not a temperature"), std::string::npos) << t.error;
        EXPECT_EQ(t.error.find('\n'), std::string::npos);
        EXPECT_EQ(t.error.find('\x1b'), std::string::npos) << "a control byte is shown as ?";
    }
    // Well-formed temperatures with an impossible value get a reason of their own; -1 without a
    // letter means -1 K.
    for (const char* text : {"-1", "-273.16C", "-0.01"}) {
        Parsed<double> t = parseTemperature(text);
        EXPECT_FALSE(t) << text;
        EXPECT_NE(t.error.find("below absolute zero"), std::string::npos) << t.error;
    }
}

TEST(AnalysisRequest, RangesNeedTwoTemperaturesInOrder) {
    Parsed<TemperatureRange> r = parseRange("25C:75C");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->fromK, 298.15);
    EXPECT_EQ(r.value->toK, 348.15);
    r = parseRange("-40C:300");  // the minus sign is no separator
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->fromK, 233.15);

    struct Case {
        const char* text;
        const char* reason;
    };
    // The limits are compared after conversion to kelvin: 26.85C is 26.85 + 273.15 = 300 K, equal
    // to the second limit, and equal limits are refused like reversed ones.
    const Case bad[] = {
        {"400:300", "needs its first temperature below its second"},
        {"300:300", "needs its first temperature below its second"},
        {"26.85C:300", "needs its first temperature below its second"},  // both 300 K
        {"300", "is not a range A:B"},
        {"1:2:3", "is not a range A:B"},
        {"300:", "is not a temperature"},
        {":300", "is not a temperature"},
        {"300:x", "is not a temperature"},
    };
    for (const Case& c : bad) {
        r = parseRange(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << ": " << r.error;
    }
}

TEST(AnalysisRequest, TgIsAutoOrTwoRanges) {
    Parsed<TgChoice> tg = parseTg("auto");
    ASSERT_TRUE(tg);
    EXPECT_EQ(tg.value->method, TgMethod::automatic);
    // The two ranges may overlap: 50C is 323.15 K, which lies inside 300 to 350 K.
    tg = parseTg("300:350,50C:450");
    ASSERT_TRUE(tg) << tg.error;
    EXPECT_EQ(tg.value->method, TgMethod::tangents);
    EXPECT_EQ(tg.value->below.fromK, 300);
    EXPECT_EQ(tg.value->below.toK, 350);
    EXPECT_EQ(tg.value->above.fromK, 323.15);
    EXPECT_EQ(tg.value->above.toK, 450);

    for (const char* text : {"300:350", "AUTO", "", "300:350,400:450,500:550"}) {
        tg = parseTg(text);
        EXPECT_FALSE(tg) << text;
        EXPECT_NE(tg.error.find("is neither two ranges A1:A2,B1:B2 nor auto"), std::string::npos)
            << tg.error;
    }
    // The text does split into two ranges, but the second is reversed, so the message has to quote
    // that part.
    tg = parseTg("300:350,450:400");
    EXPECT_FALSE(tg);
    EXPECT_NE(tg.error.find("\"450:400\""), std::string::npos) << tg.error;
}

using Text = std::optional<std::string>;

// The texts of --cte, --tg, --range and --length; the rest absent.
AnalysisOptionTexts optionTexts(std::vector<std::string> cte, Text tg = {}, Text range = {},
                                Text length = {}) {
    // An absent option is an empty optional, which differs from an option given with an empty
    // text: a blank of "" is an error further down.
    AnalysisOptionTexts texts;
    texts.cte = std::move(cte);
    texts.tg = std::move(tg);
    texts.range = std::move(range);
    texts.length = std::move(length);
    return texts;
}

TEST(AnalysisRequest, WithoutCteOrTgTheTgIsAutomatic) {
    // With neither a CTE nor a Tg asked for there would be nothing to compute, so Tg becomes
    // automatic.
    Parsed<AnalysisRequest> r = parseRequest({});
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.value->cte.empty());
    EXPECT_EQ(r.value->tg.method, TgMethod::automatic);
    EXPECT_FALSE(r.value->autoRange);
    EXPECT_FALSE(r.value->initialLengthUm);
    EXPECT_EQ(r.value->segment.pick, SegmentPick::firstHeating);
    EXPECT_EQ(r.value->skipSeconds, 0);
    EXPECT_FALSE(r.value->blank);

    // Asking for a CTE switches that default off: Tg is none unless it is named too.
    r = parseRequest(optionTexts({"300:350", "400:450"}, {}, {}, "5000.5"));
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.value->cte.size(), 2u);
    EXPECT_EQ(r.value->cte[1].fromK, 400);
    EXPECT_EQ(r.value->tg.method, TgMethod::none);
    EXPECT_EQ(r.value->initialLengthUm, 5000.5);
    // A length given as an option wins over the data set's own, here 1234; without the option that
    // one is used.
    EXPECT_EQ(initialLengthUm(*r.value, 1234), 5000.5);
    EXPECT_EQ(initialLengthUm(AnalysisRequest{}, 1234), 1234.0);

    r = parseRequest(optionTexts({"300:350"}, "auto", "310:500"));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->tg.method, TgMethod::automatic);
    ASSERT_TRUE(r.value->autoRange);
    EXPECT_EQ(r.value->autoRange->toK, 500);
    // A range alone is accepted because the default automatic Tg uses it.
    r = parseRequest(optionTexts({}, {}, "310:500"));
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.value->autoRange);
}

TEST(AnalysisRequest, SegmentSkipBlankAndAlpha) {
    struct Case {
        const char* text;
        SegmentPick pick;
        int number;
    };
    // The number stays 0 unless the segment is picked by number. Segments count from 1 and the
    // words are matched in lower case only, so 0 and Heating are refused below.
    for (const Case& c : {Case{"heating", SegmentPick::firstHeating, 0},
                          Case{"cooling", SegmentPick::firstCooling, 0},
                          Case{"all", SegmentPick::all, 0}, Case{"3", SegmentPick::number, 3}}) {
        Parsed<SegmentChoice> segment = parseSegment(c.text);
        ASSERT_TRUE(segment) << c.text << segment.error;
        EXPECT_EQ(segment.value->pick, c.pick) << c.text;
        EXPECT_EQ(segment.value->number, c.number) << c.text;
    }
    for (const char* bad : {"0", "-1", "1.5", "Heating", "", "first"})
        EXPECT_FALSE(parseSegment(bad)) << bad;

    AnalysisOptionTexts texts = optionTexts({"300:350"});
    texts.skip = "120.5";
    texts.blank = "auto";
    Parsed<AnalysisRequest> r = parseRequest(texts);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->skipSeconds, 120.5);
    EXPECT_EQ(r.value->blank, "auto");

    // --alpha alone asks no Tg; its window and reference in K or C.
    texts = {};
    texts.alpha = true;
    texts.window = "5";
    texts.reference = "25C";
    r = parseRequest(texts);
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.value->alpha);
    EXPECT_EQ(r.value->tg.method, TgMethod::none);
    EXPECT_EQ(r.value->alphaWindowK, 5);
    EXPECT_EQ(r.value->referenceK, 298.15);
    // The default reference is 20 C: 20 + 273.15 = 293.15 K.
    EXPECT_EQ(parseRequest({}).value->referenceK, 293.15);
}

TEST(AnalysisRequest, ErrorsNameTheOption) {
    struct Case {
        AnalysisOptionTexts options;
        const char* start;
    };
    // Starts each case from options that are all absent. The lambdas in the table capture nothing,
    // so they convert to the plain function pointer taken here.
    const auto with = [](void (*set)(AnalysisOptionTexts&)) {
        AnalysisOptionTexts texts;
        set(texts);
        return texts;
    };
    const Case cases[] = {
        {optionTexts({"300:350", "350"}), "--cte: "},
        {optionTexts({}, "300:350"), "--tg: "},
        {optionTexts({}, "auto", "500:400"), "--range: "},
        {optionTexts({"300:350"}, {}, "300:500"), "--range is used only by"},
        {optionTexts({}, "300:350,400:450", "300:500"), "--range is used only by"},
        {optionTexts({}, {}, {}, "0"), "--length: "},
        {optionTexts({}, {}, {}, "-5"), "--length: "},
        {optionTexts({}, {}, {}, "5000um"), "--length: "},
        {with([](AnalysisOptionTexts& t) { t.segment = "second"; }), "--segment: "},
        {with([](AnalysisOptionTexts& t) { t.skip = "-1"; }), "--skip: "},
        {with([](AnalysisOptionTexts& t) { t.blank = ""; }), "--blank: "},
        {with([](AnalysisOptionTexts& t) { t.window = "5"; }), "--window is used only by"},
        {with([](AnalysisOptionTexts& t) { t.reference = "20C"; }), "--reference is used only"},
        {with([](AnalysisOptionTexts& t) {
             // With alpha set the window is allowed, so the message has to be about the value 0
             // and not about an option used without alpha.
             t.alpha = true;
             t.window = "0";
         }),
         "--window: "},
        {with([](AnalysisOptionTexts& t) {
             t.alpha = true;
             t.reference = "hot";
         }),
         "--reference: "},
    };
    for (const Case& c : cases) {
        Parsed<AnalysisRequest> r = parseRequest(c.options);
        EXPECT_FALSE(r) << c.start;
        // rfind from position 0 can match only at the start, so this checks the prefix and not
        // just that the option's name occurs.
        EXPECT_EQ(r.error.rfind(c.start, 0), 0u) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace keldran::analysis
