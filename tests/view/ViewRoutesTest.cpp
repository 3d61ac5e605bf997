// The viewer's routes in-process, over real files in a temporary folder: the
// guards, the archive's bounds, and answers read back with a JSON parser.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/ViewProducts.h"
#include "support/TestSupport.h"
#include "view/ViewRoutes.h"

namespace keldran::view {
namespace {

namespace fs = std::filesystem;
using test::headerBytes;
using test::le16;
using test::TempDir;
using test::writeFile;

// 32 hexadecimal digits, the 128 bits that TokensAreLongAndNew asks for as a minimum.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// The port has to agree with the Host header in get() and with the cookie's name in the access
// cases.
AccessRule loopbackRule() {
    return {kToken, 8123, false, "127.0.0.1"};
}

// A request that passes the access check as it stands. Tests change one thing in it, so that a
// refusal can be put down to that change.
HttpRequest get(const std::string& path, const std::string& host = "127.0.0.1:8123") {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.headers["host"] = host;
    request.headers["authorization"] = std::string("Bearer ") + kToken;
    return request;
}

TEST(ViewAccess, TokenAndHostDecideTogether) {
    struct Case {
        const char* name;
        bool anyAddress;
        std::string host;
        std::map<std::string, std::string> headers;
        std::string queryToken;
        Access wanted;
    };
    // Browsers share cookies between all ports of a host, so the port in the name keeps two
    // viewers on one machine from taking each other's token.
    const std::string cookie = "keldran_token_8123=" + std::string(kToken);
    const std::string bearer = "Bearer " + std::string(kToken);
    // A good token does not make up for a wrong host, nor a good host for a missing token. A token
    // in the query decides alone: a bad one is refused even beside a good cookie. The host must
    // carry the right port, and when listening on every address it must be a valid numeric
    // address, since a name could be pointed at this machine by anybody's DNS.
    const Case cases[] = {
        {"nothing", false, "127.0.0.1:8123", {}, "", Access::refused},
        {"query", false, "127.0.0.1:8123", {}, kToken, Access::byQuery},
        {"query one short",
         false,
         "127.0.0.1:8123",
         {},
         std::string(kToken).substr(1),
         Access::refused},
        {"bad query beats good cookie",
         false,
         "127.0.0.1:8123",
         {{"cookie", cookie}},
         "x",
         Access::refused},
        {"bearer",
         false,
         "127.0.0.1:8123",
         {{"authorization", bearer}},
         "",
         Access::byCookieOrHeader},
        {"basic is no bearer",
         false,
         "127.0.0.1:8123",
         {{"authorization", "Basic x"}},
         "",
         Access::refused},
        {"cookie among others",
         false,
         "127.0.0.1:8123",
         {{"cookie", "a=1; " + cookie + "; b=2"}},
         "",
         Access::byCookieOrHeader},
        {"cookie of another port",
         false,
         "127.0.0.1:8123",
         {{"cookie", "keldran_token_8124=" + std::string(kToken)}},
         "",
         Access::refused},
        {"localhost", false, "localhost:8123", {}, kToken, Access::byQuery},
        {"a rebound name", false, "evil.example:8123", {}, kToken, Access::refused},
        {"no port", false, "127.0.0.1", {}, kToken, Access::refused},
        {"another port", false, "127.0.0.1:80", {}, kToken, Access::refused},
        {"another address", false, "127.0.0.2:8123", {}, kToken, Access::refused},
        {"empty host", false, "", {}, kToken, Access::refused},
        {"every address: a literal", true, "192.168.1.20:8123", {}, kToken, Access::byQuery},
        {"every address: a name", true, "lab.example:8123", {}, kToken, Access::refused},
        {"every address: not a literal", true, "1.2.3.999:8123", {}, kToken, Access::refused},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a change for every address does not reach the next
        // one.
        AccessRule rule = loopbackRule();
        if (c.anyAddress) {
            rule.anyAddress = true;
            rule.listenHost = "0.0.0.0";
        }
        HttpRequest request;
        request.headers = c.headers;
        // Set even when empty, so the "empty host" case sends a header without a value, not a
        // request without the header.
        request.headers["host"] = c.host;
        // An empty token means no parameter at all, which leaves the decision to the cookie or the
        // header.
        if (!c.queryToken.empty()) request.query.emplace("token", c.queryToken);
        EXPECT_EQ(checkAccess(rule, request), c.wanted) << c.name;
    }
}

TEST(ViewAccess, TokensAreLongAndNew) {
    const std::string a = newToken();
    // Each hexadecimal digit carries 4 bits, so 128 bits need at least 32 digits.
    EXPECT_GE(a.size() * 4, 128u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, newToken());
}

TEST(ViewArchive, RelativePathsStayBelowTheirRoot) {
    for (const char* good : {"RUN1", "a/b/RUN1.DM", "日本/試料", "with space/x"})
        EXPECT_TRUE(isSafeRelativePath(good)) << good;
    // Besides climbing out with "..", these cover absolute paths, empty and "." segments, hidden
    // names, backslashes, a drive letter and control characters. "a/../../x" shows that a climb in
    // the middle counts too.
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a//b", "a/./b", "a/",
                            ".hidden", "a\\..\\b", "C:/x", "a\x01", "a\x7f"})
        EXPECT_FALSE(isSafeRelativePath(bad)) << bad;
    // The length is given because a plain C string would end at the zero byte, and the function
    // would see only the harmless "a".
    EXPECT_FALSE(isSafeRelativePath(std::string_view("a\0b", 3)));
}

// An archive: RUN1 at the top, sub/run2.dm in lower case, a hidden folder, a
// linked folder and a linked header that lead outside, and a link inside.
class ViewArchiveFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = dir / "archive";
        // Lies beside the root, not below it, so "../outside/SECRET" leads to files that do exist.
        // A refusal then can't come from their absence.
        outside = dir / "outside";
        fs::create_directories(root / "sub");
        fs::create_directories(root / ".hidden");
        fs::create_directories(outside);
        writeSet(root / "RUN1", "DM", "First");
        writeSet(root / "sub" / "run2", "dm", "Second");
        writeSet(root / ".hidden" / "H", "DM", "Hidden");
        writeSet(outside / "SECRET", "DM", "Secret");
        fs::create_directory_symlink(outside, root / "out");
        fs::create_symlink(outside / "SECRET.DM", root / "LINKED.DM");
        fs::create_directory_symlink(root / "sub", root / "alias");
    }

    // Writes one data set: a header file with the given extension and two data files, ".0" and
    // ".1", of four values each.
    static void writeSet(const fs::path& base, const std::string& ext, const std::string& name) {
        std::string header = headerBytes(1, 10, 4);
        // Writes the name over as many bytes at offset 40, so the header keeps its length and the
        // fields behind the name stay in place.
        header.replace(40, name.size(), name);
        writeFile(base.string() + "." + ext, header);
        writeFile(base.string() + ".0", le16(4000) + le16(4010) + le16(4020) + le16(4030));
        writeFile(base.string() + ".1", le16(10) + le16(12) + le16(15) + le16(19));
    }

    // Keeps the archive's order, so the comparisons check the sorting as well as the content.
    std::vector<std::string> listedIds(const Archive& archive) {
        std::vector<std::string> ids;
        for (const DataSetEntry& entry : archive.list()) ids.push_back(entry.id);
        return ids;
    }

    TempDir dir;
    fs::path root;
    fs::path outside;
};

TEST_F(ViewArchiveFiles, ListsWhatIsInsideOnly) {
    const Archive archive({root.string()});
    // Capitals sort before small letters, hence RUN1 first. The link "alias" stays inside the
    // root, so its data set is listed a second time under that path.
    EXPECT_EQ(listedIds(archive), (std::vector<std::string>{"RUN1", "alias/run2", "sub/run2"}));
    const std::optional<DataSetEntry> run2 = archive.find("sub/run2");
    ASSERT_TRUE(run2);
    // The id has no extension, while the path keeps the one on the disk, here in lower case.
    EXPECT_EQ(run2->path, "sub/run2.dm");
    // Each id fails for its own reason: a linked folder, a linked header, a hidden folder, a climb
    // out of the root, and the wrong case.
    for (const char* id : {"out/SECRET", "LINKED", ".hidden/H", "../outside/SECRET", "sub/RUN2"})
        EXPECT_FALSE(archive.find(id)) << id;
    // By its spelling this path lies below the root; only following the link shows that it leads
    // outside. The next line is the counterpart, a link that ends inside.
    EXPECT_FALSE(archive.inside((root / "out" / "SECRET.0").string()));
    EXPECT_TRUE(archive.inside((root / "alias" / "run2.0").string()));
}

TEST_F(ViewArchiveFiles, AHeaderFileIsARootOfItsOwn) {
    // With a header file as root, the data files beside it count as inside, but other data sets of
    // the same folder tree do not.
    const Archive archive({(root / "RUN1.DM").string()});
    EXPECT_EQ(listedIds(archive), std::vector<std::string>{"RUN1"});
    EXPECT_TRUE(archive.inside((root / "RUN1.0").string()));
    EXPECT_FALSE(archive.inside((root / "sub" / "run2.0").string()));
}

TEST_F(ViewArchiveFiles, RoutesAnswerFromTheDiskAsItIsNow) {
    // Built once and used for all answers below, so the changes made on the disk later must show
    // without a new archive.
    const Archive archive({root.string()});
    CommandProducts products;
    // The context holds pointers only, so the archive and the products must outlive it.
    const ViewContext context{loopbackRule(), &archive, &products};
    // A wrong status is noted without ending the test; a body that is no JSON makes parse() throw,
    // which does end it.
    const auto json = [&](const std::string& path) {
        const HttpResponse response = answer(context, get(path));
        EXPECT_EQ(response.status, 200) << path << " " << response.body;
        return nlohmann::json::parse(response.body);
    };
    EXPECT_EQ(json("/api/datasets")["datasets"][0]["sample_name"], "First");
    const nlohmann::json samples = json("/api/datasets/sub/run2/samples");
    EXPECT_EQ(samples["temperature_K"].size(), 4u);
    // The times start at 0, so the fourth sample is at 3 seconds.
    EXPECT_EQ(samples["time_s"][3], 3.0);
    // The page's columns of singles hold the same values.
    HttpRequest columns = get("/api/datasets/sub/run2/samples");
    columns.query.emplace("format", "f32");
    const std::string bytes = answer(context, columns).body;
    // Four bytes in front, then three columns of four singles with 4 bytes each: 4 + 48 = 52. An
    // ASSERT, because the loop below reads at fixed offsets.
    ASSERT_EQ(bytes.size(), 4u + 4 * 3 * 4);
    for (size_t i = 0; i < 4; ++i) {
        float t = 0;
        // The values lie column by column, and the temperature is the second one, so the four
        // values of the first are skipped: sample 0 is at byte 20 and sample 3 at byte 32.
        std::memcpy(&t, bytes.data() + 4 + 4 * (4 + i), 4);
        // JSON numbers are read as doubles by default, so they are narrowed to float to compare
        // equal with the singles.
        EXPECT_EQ(t, samples["temperature_K"][i].get<float>()) << i;
    }

    // Changed on disk: the next answers read it again.
    writeSet(root / "RUN1", "DM", "Renamed");
    EXPECT_EQ(json("/api/datasets")["datasets"][0]["sample_name"], "Renamed");
    EXPECT_EQ(json("/api/datasets/RUN1/metadata")["header"]["SampleName"], "Renamed");
    fs::remove(root / "sub" / "run2.dm");
    // Only the header is gone and the two data files remain, yet the data set no longer exists for
    // the viewer.
    EXPECT_EQ(answer(context, get("/api/datasets/sub/run2/samples")).status, 404);
}

TEST_F(ViewArchiveFiles, RefusalsAreJsonWithTheirStatus) {
    const Archive archive({root.string()});
    CommandProducts products;
    const ViewContext context{loopbackRule(), &archive, &products};
    struct Case {
        HttpRequest request;
        int status;
    };
    HttpRequest noToken = get("/api/datasets");
    // get() adds a valid token, so it has to be taken out again for this case.
    noToken.headers.erase("authorization");
    HttpRequest post = get("/api/datasets");
    post.method = "POST";
    HttpRequest badRange = get("/api/datasets/RUN1/analysis");
    // The range runs backwards, from 400 down to 300.
    badRange.query.emplace("cte", "400:300");
    // A blank run names a file: the viewer takes none, wherever it lies.
    HttpRequest blank = get("/api/datasets/RUN1/analysis");
    blank.query.emplace("blank", (outside / "SECRET").string());
    HttpRequest badSegment = get("/api/datasets/RUN1/analysis");
    badSegment.query.emplace("segment", "zz");
    HttpRequest badLayout = get("/api/datasets/RUN1/export.tma");
    badLayout.query.emplace("layout", "9");
    // Takes a list of pairs and not a map, because a name may occur more than once, as "with" does
    // below.
    const auto with = [&](const std::string& path,
                          std::vector<std::pair<std::string, std::string>> query) {
        HttpRequest request = get(path);
        for (auto& [name, value] : query) request.query.emplace(name, value);
        return request;
    };
    std::vector<std::pair<std::string, std::string>> manyOthers;
    // The same existing data set sixteen times, so the refusal can't come from one that is not
    // found.
    for (int i = 0; i < 16; ++i) manyOthers.emplace_back("with", "sub/run2");
    // A refused token or host gives 403, a method other than GET here 405, and parameters that are
    // wrong or don't go together 400. Whatever lies outside the archive gives 404, the same as a
    // route or data set that does not exist, so the answer does not tell that the file is there.
    const Case cases[] = {
        {noToken, 403},
        {get("/api/datasets", "evil.example:8123"), 403},
        {post, 405},
        {get("/api/datasets/RUN1/nothing"), 404},
        {get("/api/datasets/../outside/SECRET/samples"), 404},
        {get("/api/datasets/out/SECRET/samples"), 404},
        {get("/api/datasets/LINKED/samples"), 404},
        {get("/nothing"), 404},
        {badRange, 400},
        {blank, 400},
        {badSegment, 400},
        {badLayout, 400},
        {with("/api/datasets/RUN1/analysis", {{"alpha", "1"}, {"cte", "300:350"}}), 400},
        {with("/api/datasets/RUN1/analysis", {{"alpha", "yes"}}), 400},
        {with("/api/datasets/RUN1/analysis", {{"window", "5"}}), 400},
        {with("/api/datasets/RUN1/plot.svg", {{"y", "alpha"}, {"x", "time"}}), 400},
        {with("/api/datasets/RUN1/plot.svg", {{"y", "alpha"}, {"tg", "auto"}}), 400},
        {with("/api/datasets/RUN1/plot.svg", {{"y", "volume"}}), 400},
        // Laid over each other: only pictures, only data sets of the archive, only a few.
        {with("/api/datasets/RUN1/export.csv", {{"with", "sub/run2"}}), 400},
        {with("/api/datasets/RUN1/plot.svg", {{"with", "out/SECRET"}}), 404},
        {with("/api/datasets/RUN1/plot.svg", {{"with", "../outside/SECRET"}}), 404},
        {with("/api/datasets/RUN1/plot.svg", manyOthers), 400},
    };
    for (const Case& c : cases) {
        const HttpResponse response = answer(context, c.request);
        EXPECT_EQ(response.status, c.status) << c.request.path;
        // Each refusal must have a JSON body with an "error" member; a body of plain text would
        // make parse() throw.
        EXPECT_TRUE(nlohmann::json::parse(response.body).contains("error")) << c.request.path;
    }
    // The counterpart to the refusals: the same context does answer a proper request.
    EXPECT_EQ(answer(context, get("/")).status, 200);
}

}  // namespace
}  // namespace keldran::view
