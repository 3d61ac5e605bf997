// Whole runs through the paced terminal on a clock of the test's own, on
// data sets like recorded ones: the piped stream and every screen shown must
// be those of a run whose model places each echoed line as it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dialogue/RunState.h"
#include "support/ConvertFixture.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRun.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/PacedTerminal.h"

namespace keldran {
namespace {

using test::keysOf;

// Tells a plain stream the cells as a model of every line at once did: its
// own way with whole lines is not used.
struct CellsOnly : ScreenListener {
    explicit CellsOnly(ScreenListener& to) : to(to) {}
    void onCells(const Cell* cells, int count) override { to.onCells(cells, count); }
    void onRun(const Cell* cells, const uint8_t* bytes, int count) override {
        to.onRun(cells, bytes, count);
    }
    void onLineEnd() override { to.onLineEnd(); }
    void onCursorJump() override { to.onCursorJump(); }
    void onBell() override { to.onBell(); }
    ScreenListener& to;
};

// Every reading of its clock is a millisecond later, so the screen is shown
// at the same changes in every run. With eachLine, the model is read after
// every change (so each line is placed at once) and the plain stream hears
// only of cells.
class ClockedTerminal : public PacedTerminal {
  public:
    ClockedTerminal(bool renders, bool eachLine, std::vector<std::string> keys)
        : renders_(renders), eachLine_(eachLine), keys_(std::move(keys)) {}

    void start(ScreenModel& screen) {
        attach(screen);
        if (eachLine_ && !renders_) screen.setListener(&cellsOnly_);
    }

    void discardKeys() override {}
    bool interactive() const override { return false; }
    void pauseBriefly() override {}
    void screenChanged(const ScreenModel& screen) override {
        if (eachLine_) (void)screen.row();
        PacedTerminal::screenChanged(screen);
    }

    std::string stream;              // the plain text, as written out
    std::string drawn;               // the bytes a terminal would receive
    std::vector<std::string> shown;  // every screen shown: cells, cursor, scrolls

  protected:
    bool takeQueuedKey(std::string& key) override {
        if (next_ == keys_.size()) return false;
        key = keys_[next_++];
        return true;
    }
    std::uint64_t nowMs() override { return ++clock_; }
    bool renders() const override { return renders_; }
    void redrawIfDue() override {}
    void waitForLargeWindow() override {}
    void render(const ScreenModel& screen) override {
        renderer_.render(screen, drawn);
        note(screen);
    }
    void writePlain() override {
        stream += plain_.text();
        plain_.text().clear();
        note(*model_);
    }
    bool waitForInputOrRedraw() override {
        if (next_ == keys_.size()) events.fetch_or(kInterruptPending);  // as piped keys end
        return false;
    }
    bool waitWhilePausedOrRedraw() override { return false; }
    void takeRedraw() override {}

  private:
    void note(const ScreenModel& screen) {
        std::string s = std::to_string(screen.row()) + ',' + std::to_string(screen.column()) + ',' +
                        std::to_string(screen.pending()) + ',' +
                        std::to_string(screen.scrollCount()) + '\n';
        for (int r = 1; r <= kScreenRows; ++r)
            for (int c = 1; c <= kScreenColumns; ++c) {
                const Cell& cell = screen.cell(r, c);
                s += static_cast<char>(cell.byte);
                s += static_cast<char>(cell.colour);
                s += static_cast<char>(cell.part);
            }
        shown.push_back(std::move(s));
    }

    bool renders_;
    bool eachLine_;
    std::vector<std::string> keys_;
    std::size_t next_ = 0;
    std::uint64_t clock_ = 0;
    AnsiRenderer renderer_;
    CellsOnly cellsOnly_{plain_};
};

// Heating, a hold, cooling and heating again with noise of tens of counts
// and drift; a few counts at the ends of the range.
void writeRecordedLike(const test::TempDir& dir, const std::string& base, int mode,
                       int samplingTime, int points, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 25);
    std::vector<int16_t> temperature, length;
    for (int n = 0; n < points; ++n) {
        const double leg = n < points / 3       ? n * 9.0
                           : n < points / 2     ? points * 3.0
                           : n < 3 * points / 4 ? points * 3.0 - (n - points / 2) * 6.0
                                                : (n - 3 * points / 4) * 8.0;
        auto clamp = [](double v) {
            return static_cast<int16_t>(std::fmax(-32768, std::fmin(32767, v)));
        };
        temperature.push_back(clamp(2000 + leg + noise(random)));
        length.push_back(clamp(-20000 + 3 * leg + 0.4 * n + 10 * noise(random)));
    }
    temperature[points / 5] = 32767;
    length[points / 7] = -32768;
    test::writeFile(dir / (base + ".DM"), test::headerBytes(mode, samplingTime, points));
    test::writeFile(dir / (base + ".0"), test::channelBytes(temperature));
    test::writeFile(dir / (base + ".1"), test::channelBytes(length));
}

// The same free space in every run: the listing shows it.
int fixedFreeSpace(const char*, struct statvfs* info) {
    *info = {};
    info->f_frsize = 4096;
    info->f_bavail = 1000000;
    return 0;
}

struct RunSeen {
    std::string stream, drawn, file;
    std::vector<std::string> shown;
};

RunSeen runOn(const test::TempDir& dir, const std::string& layout, bool renders, bool eachLine) {
    std::filesystem::remove(dir / "REC.TMA");
    test::ScriptedRunOf<ClockedTerminal> run(renders, eachLine,
                                             keysOf(" YREC\rY" + layout + "\r "));
    run.port.start(run.state.console.screen);
    EXPECT_EQ(runProgram(run.state), 0);
    run.port.present(run.state.console.screen);
    return {run.port.stream, run.port.drawn, test::readFile(dir / "REC.TMA"), run.port.shown};
}

TEST(PacedRun, StreamAndShownScreensAreThoseOfPlacingEveryLine) {
    struct Case {
        int mode, samplingTime, points;
        const char* layout;
    };
    const Case cases[] = {{2, 5, 3000, "1"}, {1, 8, 2500, "2"}, {1, 3, 1200, "1"}};
    for (const Case& c : cases) {
        test::TempDir dir;
        writeRecordedLike(dir, "REC", c.mode, c.samplingTime, c.points, c.points);
        test::VelGuard vel(dir.str() + "/");
        test::SysCallsGuard guard;
        guard.calls().statvfs = fixedFreeSpace;
        for (bool renders : {false, true}) {
            const RunSeen kept = runOn(dir, c.layout, renders, false);
            const RunSeen each = runOn(dir, c.layout, renders, true);
            const std::string what =
                std::string("layout ") + c.layout + (renders ? " drawn" : " piped");
            EXPECT_GT(kept.shown.size(), 20u) << what;
            ASSERT_EQ(kept.shown.size(), each.shown.size()) << what;
            for (std::size_t i = 0; i < kept.shown.size(); ++i)
                ASSERT_TRUE(kept.shown[i] == each.shown[i]) << what << ", screen " << i;
            EXPECT_TRUE(kept.stream == each.stream) << what;
            if (!renders) {  // every echoed line is in the stream
                std::size_t echoed = 0;
                for (std::size_t at = 0; (at = kept.stream.find(" sec ", at)) != std::string::npos;
                     ++at)
                    ++echoed;
                EXPECT_EQ(echoed, static_cast<std::size_t>(c.points)) << what;
            }
            EXPECT_TRUE(kept.drawn == each.drawn) << what;
            EXPECT_TRUE(kept.file == each.file) << what;
        }
    }
}

}  // namespace
}  // namespace keldran
