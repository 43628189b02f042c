// plotsieve-cli index --to and search --index against a real server: the
// rows search --index prints are those a search reading the drawings
// (--no-cache) prints, in every format; the index follows edits and removals
// on a re-run, saves and edits under --watch; hostile keywords are text; a
// server that is down is said at once with exit 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/encoding.h"
#include "tests/cli/cli_runner.h"
#include "tests/index/pg_server.h"
#include "tests/test_support.h"

using testing_support::DxfWithTexts;
using testing_support::Hex;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

using Clock = std::chrono::steady_clock;

std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8).value(); }

// The keyword texts of the engine's tests (keywords, line match, samples,
// search output), and hostile ones: LIKE's wildcards and escape, quotes,
// SQL, spaces, characters CP932 maps oddly.
const std::vector<std::string> kKeywords = {"",
                                            "平面図",
                                            "ｶﾞﾗｽ",
                                            "ガラス",
                                            "カ゛ラス",
                                            "ABC",
                                            "ａｂｃ",
                                            "this is",
                                            "THIS　IS",
                                            "平 面　図",
                                            "平面図|配置図",
                                            " | ",
                                            "図",
                                            "面図",
                                            "縮尺1/100",
                                            "1/100",
                                            "45°",
                                            "ElevationNorth",
                                            "elevation",
                                            "CH=2400",
                                            "ｸﾞﾗｽｳｰﾙ",
                                            "WD-1",
                                            "9,100",
                                            "洋室（１）",
                                            "(1)",
                                            "ＧＬ",
                                            "gl",
                                            "ｶｰﾎﾟｰﾄ",
                                            "A-A",
                                            "a-a断面",
                                            "φ",
                                            "≒",
                                            "¬",
                                            "Ⅰ",
                                            "ⅰ",
                                            "%",
                                            "_",
                                            "\\",
                                            "'",
                                            "\"",
                                            "%%",
                                            "a%b",
                                            "_%\\'",
                                            "'; DROP TABLE plotsieve.drawings; --",
                                            "\\U+00B0",
                                            "x|'|%|平面",
                                            "排煙窓",
                                            "Ø45",
                                            "∅45",
                                            "φ45",
                                            "m2",
                                            "M²"};

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += "[" + word + "] ";
    return text;
}

// Indexes `tree` into `target` with the command line; fails the test when it
// does not end well.
void IndexTree(const std::string& target, const std::string& tree) {
    CliRun run = Cli({"index", "--to", target, "-q", tree});
    EXPECT_EQ(run.status, 0) << run.err;
}

// The same search read from the drawings and from the index: equal output
// and exit status.
void ExpectSameRows(const std::string& target, const std::vector<std::string>& arguments) {
    std::vector<std::string> local{"search", "--no-cache", "-q"};
    local.insert(local.end(), arguments.begin(), arguments.end());
    std::vector<std::string> indexed{"search", "--index", target, "-q"};
    indexed.insert(indexed.end(), arguments.begin(), arguments.end());
    CliRun want = Cli(local);
    CliRun got = Cli(indexed);
    EXPECT_EQ(got.out, want.out) << Join(arguments) << got.err;
    EXPECT_EQ(got.status, want.status) << Join(arguments) << got.err;
}

void ExpectSameRowsForEveryKeyword(const std::string& target, const std::string& tree) {
    int hits = 0;
    for (const std::string& keyword : kKeywords) {
        std::vector<std::string> arguments{"--format", "tsv", "--show-match", tree};
        if (!keyword.empty()) arguments.insert(arguments.begin(), {"-k", keyword});
        ExpectSameRows(target, arguments);
        hits += Cli({"search", "--no-cache", "-q", "--format", "paths", "-k", keyword, tree})
                    .out.size() > 0;
    }
    EXPECT_GT(hits, 3) << "the keywords found too little in " << tree;
}

// A tree whose names and text stress the order and the match form.
void MakeTrickyTree(const std::filesystem::path& root) {
    for (const char* folder : {"a", "a/sub", "a b", "x.dxf", "b\x01", "深い/階層/下"}) {
        std::filesystem::create_directories(root / folder);
    }
    WriteFileBytes(root / "a.dxf", DxfWithTexts({Sjis("平面図"), Sjis("ｶﾞﾗｽ戸"), "45%%d"}));
    WriteFileBytes(root / "a-b.dxf", DxfWithTexts({"this is", "A-A", Sjis("排煙窓（２階）")}));
    WriteFileBytes(root / "a/k.DXF", DxfWithTexts({"%_\\'", "a%b", "\\U+00B0"}));
    WriteFileBytes(root / "a/sub/k.dxf",
                   DxfWithTexts({Hex("81 E0"), Hex("87 90"), Hex("EE F9"), Hex("FA 54")}));
    WriteFileBytes(root / "a/sub.dxf", DxfWithTexts({Hex("95 BD 88"), Hex("FF 41 00 42")}));
    WriteFileBytes(root / "a b/c.dxf", DxfWithTexts({Sjis("平 面　図"), Sjis("Ⅰ")}));
    WriteFileBytes(root / "x.dxf/w.dxf", DxfWithTexts({Sjis("配置図"), "'; DROP TABLE x; --"}));
    WriteFileBytes(root / "b\x01/q.dxf", DxfWithTexts({"ElevationNorth"}));
    WriteFileBytes(root / "深い/階層/下/図.dxf", DxfWithTexts({Sjis("縮尺1/100")}));
    WriteFileBytes(root / "empty.dxf", "");
    WriteFileBytes(root / "notes.txt", Sjis("平面図"));
    WriteFileBytes(root / "broken.jww", "JwwData.junk");
    // SXF drawings: 平面図 in Shift_JIS in the SFC; 配置図 as \X2\ hex beside ∅45
    // (found as φ45) and M² in the P21.
    WriteFileBytes(root / "a/s.sfc",
                   "ISO-10303-21;\n/*SXF\n#10 = text_string_feature('9','8','1',\\'" +
                       Sjis("平面図") + "\\')\nSXF*/\n");
    WriteFileBytes(root / "a b/t.P21",
                   "ISO-10303-21;\nDATA;\n#10=TEXT_LITERAL('n','\\X2\\914D7F6E56F3\\X0\\',#1,'a',"
                   ".RIGHT.,#2);\n#20=TEXT_LITERAL('n','\\X2\\2205\\X0\\45',#1,'a',.RIGHT.,#2);\n"
                   "#30=TEXT_LITERAL('n','M\\X2\\00B2\\X0\\',#1,'a',.RIGHT.,#2);\n");
    mkfifo((root / "fifo.dxf").c_str(), 0644);
    std::filesystem::create_symlink(root / "a.dxf", root / "link.dxf");
    // Copies of the samples, so that every reader is in the tree.
    if (std::optional<std::filesystem::path> samples = testing_support::SamplesDir()) {
        std::filesystem::copy(*samples, root / "samples", std::filesystem::copy_options::recursive);
    }
}

// A P21 string literal of `utf8`: ASCII as it is (quote and backslash
// doubled), other characters of the BMP as \X2\ hex.
std::string P21Literal(const std::string& utf8) {
    std::string out = "'";
    bool wide = false;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (wide) out += "\\X0\\";
            wide = false;
            if (utf8[i] == '\'' || utf8[i] == '\\') out += utf8[i];
            out += utf8[i++];
            continue;
        }
        // Two or three bytes: the BMP is all the words hold.
        const size_t length = byte >= 0xE0 ? 3 : 2;
        unsigned code = byte & (length == 3 ? 0x0F : 0x1F);
        for (size_t k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3F);
        i += length;
        if (!wide) out += "\\X2\\";
        wide = true;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", code);
        out += hex;
    }
    if (wide) out += "\\X0\\";
    return out + "'";
}

// A tree drawn from a fixed seed: folders up to three deep, DXF, SFC and P21
// drawings (names in either case) whose lines join the keywords' pieces,
// vocabulary words and spaces; some drawings empty, some not drawings.
void MakeGeneratedTree(const std::filesystem::path& root, unsigned seed, int drawings) {
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const std::vector<std::string> words = {
        "平面図", "配置図", "面",     "図",   "ガラス", "ｶﾞﾗｽ", "ABC", "abc", "this",
        "IS",     "1/100",  "縮尺",   "45°",  "φ",      "∅",    "45",  "CH=", "2400",
        "WD-1",   "(1)",    "（１）", "ＧＬ", "gl",     "A-A",  "%",   "_",   "\\",
        "'",      "a%b",    "排煙窓", "Ⅰ",    "≒",      "M",    "²",   "ﾎﾟ",  "ー"};
    const std::vector<std::string> gaps = {"", "", " ", "　", "|"};
    std::vector<std::filesystem::path> folders{root};
    for (int i = 0; i < 24; ++i) {
        std::filesystem::path parent = folders[pick(folders.size())];
        if (std::distance(root.begin(), root.end()) + 2 <
            std::distance(parent.begin(), parent.end()))
            parent = root;
        folders.push_back(parent / ((i % 3 ? "d" : "D") + std::to_string(i)));
        std::filesystem::create_directories(folders.back());
    }
    for (int n = 0; n < drawings; ++n) {
        std::vector<std::string> lines(pick(6));
        for (std::string& line : lines) {
            for (size_t w = 1 + pick(3); w > 0; --w) {
                line += words[pick(words.size())];
                if (w > 1) line += gaps[pick(gaps.size())];
            }
        }
        const std::filesystem::path folder = folders[pick(folders.size())];
        const std::string name = (n % 4 ? "p" : "P") + std::to_string(n);
        switch (pick(7)) {
            case 0: {  // SFC: Shift_JIS text, the quote and backslash left out
                std::string body = "ISO-10303-21;\n";
                for (const std::string& line : lines) {
                    std::string text = Utf8ToCp932(line).value_or("?");
                    std::erase_if(text, [](char c) { return c == '\'' || c == '\\'; });
                    body +=
                        "/*SXF\n#10 = text_string_feature('9','8','1',\\'" + text + "\\')\nSXF*/\n";
                }
                WriteFileBytes(folder / (name + (n % 2 ? ".sfc" : ".SFC")), body);
                break;
            }
            case 1: {
                std::string body = "ISO-10303-21;\nDATA;\n";
                int id = 10;
                for (const std::string& line : lines) {
                    body += "#" + std::to_string(id++) + "=TEXT_LITERAL('n'," + P21Literal(line) +
                            ",#1,'a',.RIGHT.,#2);\n";
                }
                WriteFileBytes(folder / (name + ".p21"), body);
                break;
            }
            case 2:
                WriteFileBytes(folder / (name + ".txt"), lines.empty() ? "" : lines[0]);
                break;
            default: {
                std::string body = "  0\nSECTION\n  2\nENTITIES\n";
                for (const std::string& line : lines) {
                    // ² is written as the DXF escape \U+00B2.
                    std::string text = line;
                    for (size_t at; (at = text.find("²")) != std::string::npos;) {
                        text.replace(at, 2, "\\U+00B2");
                    }
                    body += "  0\nTEXT\n  8\n0\n  1\n" + Utf8ToCp932(text).value() + "\n";
                }
                WriteFileBytes(folder / (name + (n % 3 ? ".dxf" : ".DXF")),
                               body + "  0\nENDSEC\n  0\nEOF\n");
            }
        }
    }
}

}  // namespace

TEST(SearchIndexCli, RowsEqualASearchOfTheDrawingsForEveryKeyword) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::string target = server->NewDatabase();
    TempDir dir;
    std::filesystem::path tree = dir.path() / "tree";
    MakeTrickyTree(tree);
    IndexTree(target, tree.string());
    std::filesystem::path generated = dir.path() / "generated";
    MakeGeneratedTree(generated, 26, 300);
    IndexTree(target, generated.string());
    // The generated SXF drawings are read, both kinds.
    const std::string sxf = Cli({"search", "--no-cache", "-q", "--types", "sxf", "--format",
                                 "paths", "-k", "図", generated.string()})
                                .out;
    EXPECT_NE(sxf.find(".p21\n"), std::string::npos) << sxf;
    EXPECT_NE(sxf.find(".sfc\n"), std::string::npos) << sxf;
    EXPECT_NE(sxf.find(".SFC\n"), std::string::npos) << sxf;
    std::vector<std::string> trees{tree.string(), generated.string()};
    if (std::optional<std::filesystem::path> samples = testing_support::SamplesDir()) {
        IndexTree(target, samples->string());
        trees.push_back(samples->string());
    }
    if (std::optional<std::filesystem::path> fixtures = testing_support::FixturesDir()) {
        IndexTree(target, fixtures->string());
        trees.push_back(fixtures->string());
    }
    for (const std::string& place : trees) ExpectSameRowsForEveryKeyword(target, place);
}

TEST(SearchIndexCli, EveryFormatPlaceAndLimitGivesTheSameRows) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::string target = server->NewDatabase();
    TempDir dir;
    std::filesystem::path tree = dir.path() / "tree";
    MakeTrickyTree(tree);
    IndexTree(target, tree.string());
    const std::string t = tree.string();
    for (const char* format : {"table", "tsv", "json", "paths", "paths0"}) {
        for (const char* keyword : {"図", "", "平面図|ElevationNorth"}) {
            ExpectSameRows(target, {"--format", format, "-k", keyword, t});
            ExpectSameRows(target, {"--format", format, "--show-match", "-k", keyword, t});
        }
    }
    // Narrowing, places below the root (relative and with a trailing "/"), a
    // drawing as the place, subfolders, types, sizes, dates, sorting.
    ExpectSameRows(target, {"-k", "図|a", "--and", "平面", "--show-match", "--format", "tsv", t});
    ExpectSameRows(target, {"-k", "図", "--and", "zzz", t});
    ExpectSameRows(target, {"-k", "図", t + "/a/"});
    ExpectSameRows(target, {"-k", "", t + "/a.dxf"});
    ExpectSameRows(target, {"-k", "図", "--no-subfolders", t});
    ExpectSameRows(target, {"-k", "", "--types", "jw,dra", "--format", "tsv", t});
    ExpectSameRows(target, {"-k", "図", "--types", "sxf", "--format", "tsv", "--show-match", t});
    ExpectSameRows(target, {"--min-kb", "1", "--max-kb", "3", "--format", "tsv", t});
    ExpectSameRows(target, {"--modified", "--after", "2000-01-01", "--format", "tsv", t});
    ExpectSameRows(target, {"--created", "--before", "2000-01-01", t});
    ExpectSameRows(target, {"--sort", "size", "--format", "tsv", t});
    CliRun relative = Cli({"search", "--index", target, "-q", "-k", "図", "a"}, t);
    CliRun relativeLocal = Cli({"search", "--no-cache", "-q", "-k", "図", "a"}, t);
    EXPECT_EQ(relative.out, relativeLocal.out);
}

TEST(SearchIndexCli, FollowsEditsAndRemovalsOnARerunAndTheRoleSetUpOfTheReadme) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    // The README's set-up, run as it is written there.
    std::ifstream readme(std::string(PLOTSIEVE_SOURCE) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    std::string markdown = text.str();
    size_t section = markdown.find("## Office index");
    ASSERT_NE(section, std::string::npos);
    size_t begin = markdown.find("```sql\n", section);
    ASSERT_NE(begin, std::string::npos);
    begin += 7;
    std::string sql = markdown.substr(begin, markdown.find("```", begin) - begin);
    TempDir dir;
    WriteFileBytes(dir.path() / "setup.sql", sql);
    std::string psql =
        "psql -q -v ON_ERROR_STOP=1 -h '" +
        server->Target("postgres").substr(5, server->Target("postgres").find(' ') - 5) + "' -p " +
        std::to_string(server->Port()) + " -U postgres -d postgres -f '" +
        (dir.path() / "setup.sql").string() + "' >/dev/null";
    ASSERT_EQ(std::system(psql.c_str()), 0) << sql;
    const std::string writer = server->Target("plotsieve", "plotsieve_writer");
    const std::string reader = server->Uri("plotsieve", "plotsieve_reader");

    std::filesystem::path tree = dir.path() / "tree";
    std::filesystem::create_directories(tree / "sub");
    WriteFileBytes(tree / "a.dxf", DxfWithTexts({Sjis("平面図")}));
    WriteFileBytes(tree / "sub/b.dxf", DxfWithTexts({Sjis("配置図")}));
    IndexTree(writer, tree.string());
    ExpectSameRows(reader, {"-k", "図", "--format", "tsv", "--show-match", tree.string()});
    // An edit and a removal: the next run finds them.
    WriteFileBytes(tree / "sub/b.dxf", DxfWithTexts({Sjis("立面図")}));
    std::filesystem::remove(tree / "a.dxf");
    WriteFileBytes(tree / "sub/c.dxf", DxfWithTexts({Sjis("断面図")}));
    CliRun rerun = Cli({"index", "--to", writer, tree.string()});
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_NE(rerun.err.find("2 read"), std::string::npos) << rerun.err;
    EXPECT_NE(rerun.err.find("1 removed"), std::string::npos) << rerun.err;
    ExpectSameRows(reader, {"-k", "図", "--format", "tsv", "--show-match", tree.string()});
    CliRun gone = Cli({"search", "--index", reader, "-k", "平面図", tree.string()});
    EXPECT_EQ(gone.status, 1);
    // The search role reads, and may not write.
    CliRun denied = Cli({"index", "--to", reader, tree.string()});
    EXPECT_EQ(denied.status, 2);
    EXPECT_NE(denied.err.find("permission denied"), std::string::npos) << denied.err;
}

TEST(SearchIndexCli, WatchFindsASavedDrawingAndStopsCleanlyOnSigterm) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::string target = server->NewDatabase();
    TempDir dir;
    std::filesystem::path tree = dir.path() / "tree";
    std::filesystem::create_directories(tree);
    WriteFileBytes(tree / "a.dxf", DxfWithTexts({Sjis("平面図")}));
    CliProcess watcher({"index", "--to", target, "--watch", "--rescan", "60", tree.string()});
    auto rowsOf = [&](const char* keyword) {
        return Cli({"search", "--index", target, "-q", "--format", "paths", "-k", keyword,
                    tree.string()})
            .out;
    };
    auto waitFor = [&](const char* keyword, const std::string& rows) {
        Clock::time_point start = Clock::now();
        while (rowsOf(keyword) != rows && Clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(rowsOf(keyword), rows) << keyword;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    waitFor("平面図", (tree / "a.dxf").string() + "\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the watch is set up
    WriteFileBytes(tree / "saved.dxf", DxfWithTexts({Sjis("排煙窓")}));
    double seconds = waitFor("排煙窓", (tree / "saved.dxf").string() + "\n");
    std::printf("a saved drawing was found after %.2f s\n", seconds);
    // An edit in place: the new text is found, the old is gone.
    WriteFileBytes(tree / "saved.dxf", DxfWithTexts({Sjis("立面図")}));
    seconds = waitFor("立面図", (tree / "saved.dxf").string() + "\n");
    std::printf("an edit was found after %.2f s\n", seconds);
    EXPECT_LT(seconds, 5.0);
    waitFor("排煙窓", "");
    std::filesystem::remove(tree / "a.dxf");
    waitFor("平面図", "");
    watcher.Signal(SIGTERM);
    CliRun run = watcher.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(SearchIndexCli, AServerThatIsDownIsSaidAtOnceWithExitTwo) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::string target = server->NewDatabase();
    TempDir dir;
    WriteFileBytes(dir.path() / "a.dxf", DxfWithTexts({Sjis("平面図")}));
    IndexTree(target, dir.path().string());
    // A database without the index's tables, a place the index does not hold.
    CliRun empty =
        Cli({"search", "--index", server->NewDatabase(), "-k", "a", dir.path().string()});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("no office index"), std::string::npos) << empty.err;
    TempDir elsewhere;
    CliRun outside = Cli({"search", "--index", target, "-k", "a", elsewhere.path().string()});
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("in no place the office index holds"), std::string::npos)
        << outside.err;

    ASSERT_TRUE(server->Stop());
    Clock::time_point start = Clock::now();
    for (const std::string& down : {target, server->Uri("plotsieve_test_1"),
                                    std::string("postgresql://writer:s3cret@127.0.0.1:1/x")}) {
        CliRun search = Cli({"search", "--index", down, "-k", "a", dir.path().string()});
        EXPECT_EQ(search.status, 2) << down;
        EXPECT_TRUE(search.out.empty());
        EXPECT_NE(search.err.find("the office index at"), std::string::npos) << search.err;
        EXPECT_EQ(search.err.find("s3cret"), std::string::npos) << search.err;
        CliRun index = Cli({"index", "--to", down, dir.path().string()});
        EXPECT_EQ(index.status, 2) << down;
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    ASSERT_TRUE(server->Start());
    EXPECT_EQ(Cli({"search", "--index", target, "-q", "-k", "平面図", dir.path().string()}).status,
              0);
}
