// Commands and job files that cannot run: exit code 2, a message naming the key, and
// nothing written.
#include <sys/stat.h>

#include <functional>

#include "bbm/BadBlockMgr.h"
#include "support/NandprogProcess.h"

namespace {

using namespace nandprogtest;

// Runs nandprog as a child process with command lines and job files it has to turn down, then
// checks the exit code, the text on stderr and, with --json, the error document on stdout. The
// bulk of the checks are table rows: a row either edits a small valid job or gives the raw text of
// one, and a loop runs it in a temporary folder. Files that a row needs have to be in place before
// the run, and the bad-job loop compares the folder before and after it. The scheme list and the
// help text are the runs here that must exit 0.
TEST(Nandprog, SchemesListsTheRegistryInOrder) {
    TempDir dir;
    Outcome o = RunNandprog("schemes", dir);
    ASSERT_EQ(o.code, 0) << o.err;
    std::string want;
    // The expected text comes from the registry linked into the test, so a new scheme needs no
    // change here, while a missing line or another order in the command's output fails. Ids are
    // padded to two upper-case hex digits: 5 would print as 0x05 and 0xac as 0xAC.
    for (int i = 0; i < BadBlockMgr::NumBBSchemesGet(); ++i) {
        BadBlockMgr::BBSchemeEntry e;
        ASSERT_TRUE(BadBlockMgr::BBSchemeEntryGet(i, &e));
        char id[16];
        std::snprintf(id, sizeof id, "0x%02X", e.id);
        want += std::string(id) + "\t" + e.name + "\n";
    }
    EXPECT_EQ(o.out, want);
}

// Each names what is wrong on its first line, then gives the usage.
TEST(Nandprog, UsageErrorsExit2) {
    TempDir dir;
    // The job and module files named in these rows do not exist: the command line has to be
    // refused for its form alone. Each message includes its line end, so the first line is
    // compared in full.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "nandprog: no command given\n"},
        {"burn", "nandprog: unknown command \"burn\"\n"},
        {"run", "nandprog: run needs a job file\n"},
        {"demo --fast", "nandprog: unknown option --fast\n"},
        {"run a.json b.json", "nandprog: run takes one job file, not also \"b.json\"\n"},
        {"schemes all", "nandprog: schemes takes no argument \"all\"\n"},
        {"run a.json --module", "nandprog: --module needs a module file\n"},
    };
    for (const Case& c : cases) {
        Outcome o = RunNandprog(c.args, dir);
        EXPECT_EQ(o.code, 2) << c.args;
        // rfind with position 0 can match only at the start, so stderr must begin with the message
        // and not merely contain it.
        EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find("usage: nandprog"), std::string::npos) << c.args << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.args;
    }
}

// One way to spoil the valid base job. The edit runs before the job file is written, so it may
// change the job, put files beside it, or both. Keys are written as a path, with dots between
// object keys and zero-based list positions in brackets: operations[1] is the second operation.
struct BadJob {
    const char* what;
    std::function<void(json& job, const TempDir& dir)> edit;
    const char* key;  // the key the message names ("" for the file as a whole)
};

// The base job already names "out" for save and "back" for read_to and has sockets 2 and 3, so the
// rows about overwriting only need to place a file or folder where one of those outputs would go.
// A new row should spoil one thing only, or another check may answer first with a different key.
const BadJob kBadJobs[] = {
    {"unknown top key", [](json& j, const TempDir&) { j["imag"] = "x"; }, "imag"},
    {"no operations", [](json& j, const TempDir&) { j.erase("operations"); }, "operations"},
    {"unknown operation", [](json& j, const TempDir&) { j["operations"] = {"erase", "burn"}; }, "operations[1]"},
    {"operation twice", [](json& j, const TempDir&) { j["operations"] = {"erase", "erase"}; }, "operations[1]"},
    {"program without image", [](json& j, const TempDir&) { j["operations"] = {"program"}; }, "image"},
    {"image not there", [](json& j, const TempDir&) { j["image"] = "missing.bin"; }, "image"},
    {"image layout", [](json& j, const TempDir&) { j["image_layout"] = "cooked"; }, "image_layout"},
    {"image larger than the device",
     [](json& j, const TempDir& d) {
         // resize_file works only on an existing file, so an empty one is made first. It then
         // grows to one byte more than the data layout allows, the smallest size that must be
         // refused.
         std::ofstream(d.File("big.bin")).close();
         fs::resize_file(d.File("big.bin"), sim::ImageDeviceBytes(sim::ImageLayout::Data) + 1);
         j["image"] = "big.bin";
         j["image_layout"] = "data";
     },
     "image"},
    {"setting not a number", [](json& j, const TempDir&) { j["settings"]["Bad block handling type"] = "1x"; },
     "settings.Bad block handling type"},
    {"negative setting", [](json& j, const TempDir&) { j["settings"]["Spare Area"] = -1; }, "settings.Spare Area"},
    {"setting too large", [](json& j, const TempDir&) { j["settings"]["Spare Area"] = "0x100000000"; },
     "settings.Spare Area"},
    {"string not a string", [](json& j, const TempDir&) { j["strings"]["Name"] = 5; }, "strings.Name"},
    {"string with a NUL", [](json& j, const TempDir&) { j["strings"]["Name"] = std::string("ab\0cd", 5); }, "strings.Name"},
    {"data file not there", [](json& j, const TempDir&) { j["data"]["Table"] = "none.bin"; }, "data.Table"},
    {"unknown selection kind", [](json& j, const TempDir&) { j["select"]["3"] = json::array(); }, "select.3"},
    {"protect of a block", [](json& j, const TempDir&) { j["select"]["2"] = {2048, 5}; }, "select.2[1]"},
    {"sector past the OTP pages", [](json& j, const TempDir&) { j["select"]["1"] = {"2070-2078"}; }, "select.1[0]"},
    {"range backwards", [](json& j, const TempDir&) { j["select"]["0"] = {"10-5"}; }, "select.0[0]"},
    {"socket 5", [](json& j, const TempDir&) { j["sockets"]["5"] = json::object(); }, "sockets.5"},
    {"no socket", [](json& j, const TempDir&) { j["sockets"] = json::object(); }, "sockets"},
    {"unknown socket key", [](json& j, const TempDir&) { j["sockets"]["2"]["bad"] = 1; }, "sockets.2.bad"},
    {"bad block past the device", [](json& j, const TempDir&) { j["sockets"]["2"]["bad_blocks"] = {3, 2048}; },
     "sockets.2.bad_blocks[1]"},
    {"extra id byte", [](json& j, const TempDir&) { j["sockets"]["2"]["extra_id"] = {0x100}; }, "sockets.2.extra_id[0]"},
    {"wrong-sized dump",
     [](json& j, const TempDir& d) {
         // The file exists and can be read, so its ten bytes leave the size as the only ground for
         // refusal.
         WriteFile(d.File("short.nand"), "0123456789");
         j["sockets"]["2"]["dump"] = "short.nand";
     },
     "sockets.2.dump"},
    {"wrong-sized OTP dump beside a whole dump",
     [](json& j, const TempDir& d) {
         std::ofstream(d.File("whole.nand")).close();
         fs::resize_file(d.File("whole.nand"), 2048ull * 64 * 2272);  // sparse
         // The job names only whole.nand; the OTP file is found beside it by its name. It has no
         // key of its own, so the error is expected under the dump's key. The .nand file has the
         // full 297795584 bytes, which keeps its own size check from answering first.
         WriteFile(d.File("whole.otp"), "0123456789");
         j["sockets"]["2"]["dump"] = "whole.nand";
     },
     "sockets.2.dump"},
    {"fault page past the block",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "program_fail"}, {"block", 2}, {"page", 64}}}; },
     "sockets.3.faults[0].page"},
    {"unknown fault", [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "melt"}}}; },
     "sockets.3.faults[0].kind"},
    {"fault key of another kind",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "erase_fail"}, {"block", 2}, {"page", 1}}}; },
     "sockets.3.faults[0].page"},
    {"bit flips without bits",
     [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "bit_flips"}, {"block", 2}, {"page", 1}}}; },
     "sockets.3.faults[0].bits"},
    {"stuck busy op", [](json& j, const TempDir&) { j["sockets"]["3"]["faults"] = {{{"kind", "stuck_busy"}, {"op", "nap"}}}; },
     "sockets.3.faults[0].op"},
    {"stop at 0", [](json& j, const TempDir&) { j["fpga"]["stop_at"] = 0; }, "fpga.stop_at"},
    {"fpga version", [](json& j, const TempDir&) { j["fpga"]["version"] = "0x1F116"; }, "fpga.version"},
    {"save onto a file",
     [](json& j, const TempDir& d) {
         WriteFile(d.File("plain"), "x");
         j["save"] = "plain";
     },
     "save"},
    {"read_to not a string", [](json& j, const TempDir&) { j["read_to"] = 1; }, "read_to"},
    {"save under a file",
     [](json& j, const TempDir& d) {
         // The parent of the wanted folder is a regular file, so the folder cannot be created,
         // although nothing exists at the path itself.
         WriteFile(d.File("plain"), "x");
         j["save"] = "plain/sub";
     },
     "save"},
    {"read_to over the image",
     [](json& j, const TempDir& d) {
         // Reading socket 2 back would write back/socket-2.bin, the very file the job takes its
         // image from.
         fs::create_directory(d.File("back"));
         WriteFile(d.File("back/socket-2.bin"), "image bytes");
         j["image"] = "back/socket-2.bin";
     },
     "read_to"},
    {"image a link to a read-back file",
     [](json& j, const TempDir& d) {
         fs::create_directory(d.File("back"));
         WriteFile(d.File("back/socket-3.bin"), "image bytes");
         // The image path and the output path differ as text and meet only through the link, so
         // comparing the names is not enough to find the clash.
         fs::create_symlink(d.File("back/socket-3.bin"), d.File("linked.bin"));
         j["image"] = "linked.bin";
     },
     "read_to"},
    {"save over the dump it loads",
     [](json& j, const TempDir& d) {
         fs::create_directory(d.File("out"));
         std::ofstream(d.File("out/socket-2.nand")).close();
         // The dump has its full size so that only the clash with the output is left to report.
         // The path with "./out/../out" leads to the same file as out/socket-2.nand, which again
         // rules out a plain text comparison.
         fs::resize_file(d.File("out/socket-2.nand"), u64(2048) * 64 * 2272);
         j["sockets"]["2"]["dump"] = "./out/../out/socket-2.nand";
     },
     "save"},
    {"save over a data file",
     [](json& j, const TempDir& d) {
         fs::create_directory(d.File("out"));
         // A save writes an .otp file beside each .nand file, so those names have to be checked
         // against the inputs too.
         WriteFile(d.File("out/socket-3.otp"), "table");
         j["data"]["Table"] = "out/socket-3.otp";
     },
     "save"},
    {"save over a folder",
     [](json&, const TempDir& d) {
         // The obstacle is at socket 3 while socket 2 has an ordinary old dump. A program that
         // checked each output only when it came to write it would already have replaced socket
         // 2's dump, and the changed size would show in the listing.
         fs::create_directories(d.File("out/socket-3.nand"));
         WriteFile(d.File("out/socket-2.nand"), "old dump");
     },
     "save"},
    {"read_to over a folder", [](json&, const TempDir& d) { fs::create_directories(d.File("back/socket-3.bin")); },
     "read_to"},
    {"more selection items than sectors", [](json& j, const TempDir&) { j["select"]["0"] = std::vector<int>(2079, 5); },
     "select.0"},
    {"work space past 256 MiB", [](json& j, const TempDir&) { j["work_space"] = "0x10000001"; }, "work_space"},
    {"17-digit integer", [](json& j, const TempDir&) { j["settings"]["Spare Area"] = "12345678901234567"; },
     "settings.Spare Area"},
    {"empty key", [](json& j, const TempDir&) { j[""] = 1; }, "\"\""},
    {"empty key in a socket", [](json& j, const TempDir&) { j["sockets"]["2"][""] = 1; }, "sockets.2.\"\""},
};

TEST(Nandprog, BadJobFilesExit2NamingTheKeyAndWriteNothing) {
    for (const BadJob& c : kBadJobs) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Neither output folder exists yet, so creating one too early also counts as a change. The
        // process is not started in this folder, so relative names in the job have to be resolved
        // from where the job file is.
        json job = {{"operations", {"idcheck"}},
                    {"sockets", {{"2", json::object()}, {"3", json::object()}}},
                    {"save", "out"},
                    {"read_to", "back"}};
        c.edit(job, dir);
        const std::string path = WriteJob(dir, job);
        // Taken after the edit and the job file, so that what they create counts as already there.
        // RunNandprog removes its stderr.txt before it returns, which keeps that file out of the
        // second listing.
        const auto before = dir.Listing();
        Outcome o = RunNandprog("run " + path + " --json", dir);
        EXPECT_EQ(o.code, 2) << o.out;
        EXPECT_NE(o.err.find(std::string(c.key) + ": "), std::string::npos) << o.err;
        // Output that does not parse gives a discarded value, and indexing that would throw.
        // Recording a failure and going on, where ASSERT would leave the test, lets the remaining
        // rows run.
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out;
            continue;
        }
        EXPECT_EQ(o.doc["error"]["key"], c.key);
        EXPECT_EQ(o.doc["exit_code"], 2);
        // The listing holds paths and sizes, so it catches files that are new, gone or resized,
        // but not a rewrite that keeps the length.
        EXPECT_EQ(dir.Listing(), before);
    }
}

// The message says what is wrong, not only which key.
TEST(Nandprog, BadValuesAreDescribed) {
    // These rows compare wording, so the text is a std::string: one is built at run time, with 64
    // of the 100000 letters kept before the dots. The strings with a NUL pass their length of 5,
    // as the literal would otherwise end after "ab".
    struct Case {
        const char* what;
        std::function<void(json& job, const TempDir& dir)> edit;
        std::string text;
    } cases[] = {
        {"17 digits are out of range, not a non-integer",
         [](json& j, const TempDir&) { j["settings"]["Spare Area"] = "12345678901234567"; },
         "settings.Spare Area: \"12345678901234567\" is out of range 0-4294967295"},
        {"an empty key is named", [](json& j, const TempDir&) { j[""] = 1; }, "\"\": unknown key \"\""},
        {"a long string is cut", [](json& j, const TempDir&) { j["image_layout"] = std::string(100000, 'r'); },
         "image_layout: \"" + std::string(64, 'r') + "...\" is neither"},
        {"a NUL in a string", [](json& j, const TempDir&) { j["strings"]["Name"] = std::string("ab\0cd", 5); },
         "strings.Name: contains a NUL character"},
        {"an OTP dump that is a folder",
         [](json& j, const TempDir& d) {
             std::ofstream(d.File("whole.nand")).close();
             fs::resize_file(d.File("whole.nand"), 2048ull * 64 * 2272);  // sparse
             // A folder takes the place of the OTP file. The .nand beside it has the right size,
             // so the check gets as far as the .otp.
             fs::create_directory(d.File("whole.otp"));
             j["sockets"]["2"]["dump"] = "whole.nand";
         },
         "/whole.otp' is not a readable file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        json job = {{"operations", {"idcheck"}}, {"sockets", {{"2", json::object()}}}};
        c.edit(job, dir);
        Outcome o = RunNandprog("run " + WriteJob(dir, job) + " --json", dir);
        EXPECT_EQ(o.code, 2);
        // The output is cut in the failure message because a long string quoted in full would
        // flood the test log.
        EXPECT_NE(o.err.find(c.text), std::string::npos) << o.err.substr(0, 500);
    }
}

// Job texts the JSON library reads in its own way: each refused, naming the file and the key.
TEST(Nandprog, DuplicateKeysAndOddNumbersExit2NamingTheKey) {
    // The jobs are raw text because a json object cannot hold the same key twice. The library
    // keeps the last value when it parses, so in the first row the empty second "1" would silently
    // drop the fault list. 1e400 is beyond the largest double, about 1.8e308.
    struct Case {
        const char* what;
        std::string text;
        const char* key;
        const char* message;
    } cases[] = {
        {"a socket given twice drops no fault list",
         R"({"operations": ["idcheck"], "sockets": {"1": {"faults": [{"kind": "wrong_id"}]}, "1": {}}})", "sockets.1",
         "is given twice"},
        {"operations twice", R"({"operations": ["idcheck"], "sockets": {"1": {}}, "operations": ["erase"]})",
         "operations", "is given twice"},
        {"image twice", R"({"image": "a.bin", "operations": ["idcheck"], "image": "b.bin", "sockets": {"1": {}}})",
         "image", "is given twice"},
        {"deep in a list",
         R"({"operations": ["idcheck"], "sockets": {"1": {"faults": [{"kind": "wrong_id"}, {"kind": "erase_fail", "block": 1, "block": 2}]}}})",
         "sockets.1.faults[1].block", "is given twice"},
        {"a number past the double range", R"({"operations": ["idcheck"], "settings": {"Spare Area": 1e400}, "sockets": {"1": {}}})",
         "settings.Spare Area", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.File("job.json"), c.text);
        Outcome o = RunNandprog("run " + dir.File("job.json") + " --json", dir);
        EXPECT_EQ(o.code, 2) << o.out;
        EXPECT_NE(o.err.find(dir.File("job.json") + ": " + c.key + ": "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out;
            continue;
        }
        EXPECT_EQ(o.doc["error"]["key"], c.key);
    }
}

// Input that once crashed the front end or made it quote megabytes: exit 2 with an error
// document of bounded size.
TEST(Nandprog, HostileJobTextsExit2WithAnErrorDocument) {
    std::string deep = R"({"operations": ["idcheck"], "sockets": {"1": {}}, "settings": {"Spare Area": )";
    // The brackets balance, so the text is valid JSON and the depth alone has to cause the
    // refusal.
    deep += std::string(5000, '[') + std::string(5000, ']') + "}}";
    std::string long_list = R"({"operations": ["idcheck"], "sockets": {"1": {}}, "settings": {"Spare Area": [)";
    // Only the first item has no comma before it. The list comes to 399999 characters, well below
    // the 1048576 bytes a job file may have, so the refusal has to come from the value and not
    // from the file size.
    for (int i = 0; i < 200000; ++i) long_list += i ? ",0" : "0";
    long_list += "]}}";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"nested 5000 deep", deep, "nested more than"},
        {"a list of 200000 items", long_list, "a list is not an integer"},
        {"an unterminated string of 500000 bytes", R"({"operations": [")" + std::string(500000, 'a'), "not valid JSON"},
        {"3000 line ends", std::string(3000, '\n'), "not valid JSON"},
        {"a byte that is not UTF-8", "{\"operations\": [\"idcheck\xFF\"], \"sockets\": {\"1\": {}}}", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.File("job.json"), c.text);
        Outcome o = RunNandprog("run " + dir.File("job.json") + " --json", dir);
        EXPECT_EQ(o.code, 2);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err.substr(0, 500);
        // The inputs reach 500000 bytes, so a message that quotes its input in full breaks this
        // limit.
        EXPECT_LT(o.err.size(), 2000u);
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out.substr(0, 500);
            continue;
        }
        EXPECT_EQ(o.doc["exit_code"], 2);
    }
    // A path that is not UTF-8 is named with the bytes replaced.
    TempDir dir;
    // The byte FF does not occur in valid UTF-8. No such file exists, so the error has to quote
    // the path.
    Outcome o = RunNandprog("run '" + dir.File("job\xFF.json") + "' --json", dir);
    EXPECT_EQ(o.code, 2);
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD. By default the JSON library
    // throws when it dumps a string that is not UTF-8, so the path must be repaired before it goes
    // into the document.
    EXPECT_NE(o.doc["error"]["text"].get<std::string>().find("job\xEF\xBF\xBD.json"), std::string::npos) << o.out;
}

// The job file and the module are read only from regular files of bounded size; the
// rest is refused at once, without waiting or reading without end.
TEST(Nandprog, JobAndModuleFromRegularFilesOnly) {
    TempDir dir;
    const std::string job = WriteJob(dir, {{"operations", {"idcheck"}}, {"sockets", {{"1", json::object()}}}});
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // the file type has to be checked first.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // The text is a valid empty object of 1 + 1100000 + 1 = 1100002 bytes, so only its size can be
    // at fault.
    WriteFile(dir.File("big.json"), "{" + std::string(1100000, ' ') + "}");
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"run /dev/zero", "the job file '/dev/zero' is not a regular file"},
        {"run " + dir.File("fifo"), "the job file '" + dir.File("fifo") + "' is not a regular file"},
        {"run " + dir.path, "the job file '" + dir.path + "' is not a regular file"},
        {"run " + dir.File("big.json"), "has 1100002 bytes, more than the 1048576 a job file may have"},
        {"run " + job + " --module /dev/zero", "module /dev/zero: /dev/zero is not a regular file"},
        {"run " + job + " --module " + dir.File("fifo"), "is not a regular file"},
        {"run " + job + " --module " + dir.path, "module " + dir.path + ": " + dir.path + " is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The timeout command exits with 124 when its time is up, so a run that hangs fails the
        // check for 2 instead of stalling the suite.
        Outcome o = RunNandprog(c.args + " --json", dir, "timeout 20 ");
        EXPECT_EQ(o.code, 2);
        if (!o.doc.is_object()) {
            ADD_FAILURE() << o.out.substr(0, 500);
            continue;
        }
        EXPECT_NE(o.doc["error"]["text"].get<std::string>().find(c.message), std::string::npos) << o.out;
    }
}

TEST(Nandprog, HelpPrintsTheUsageAndExits0) {
    TempDir dir;
    // The last row names a job file that does not exist: --help wins over the command and nothing
    // is loaded.
    for (const char* args : {"--help", "-h", "run job.json --help"}) {
        Outcome o = RunNandprog(args, dir);
        EXPECT_EQ(o.code, 0) << args;
        EXPECT_EQ(o.out.rfind("usage: nandprog schemes\n", 0), 0u) << args << ": " << o.out;
        EXPECT_EQ(o.err, "") << args;
    }
}

TEST(Nandprog, TextThatIsNotJsonExit2) {
    TempDir dir;
    WriteFile(dir.File("job.json"), "{\"operations\": [\"erase\",");
    Outcome o = RunNandprog("run " + dir.File("job.json"), dir);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("not valid JSON"), std::string::npos) << o.err;
    // A missing file must be told apart from one that does not parse, hence the different message.
    o = RunNandprog("run " + dir.File("none.json"), dir);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("cannot read the job file"), std::string::npos) << o.err;
}

TEST(Nandprog, ModuleThatCannotLoadExit2) {
    TempDir dir;
    // An ordinary file passes the file type check, so this run gets as far as loading the module
    // and fails on its content.
    WriteFile(dir.File("bogus.lm"), "not a module");
    const std::string job = WriteJob(dir, {{"operations", {"idcheck"}}, {"sockets", {{"1", json::object()}}}, {"save", "out"}});
    Outcome o = RunNandprog("run " + job + " --json --module " + dir.File("bogus.lm"), dir);
    EXPECT_EQ(o.code, 2);
    ASSERT_TRUE(o.doc.is_object()) << o.out;
    EXPECT_NE(o.doc["error"]["text"].get<std::string>().find("bogus.lm"), std::string::npos) << o.doc.dump();
    // The job asks for a save, so this shows that the output folder is not created when the module
    // fails to load.
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

}  // namespace
