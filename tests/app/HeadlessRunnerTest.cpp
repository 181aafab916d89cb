/*
 * Checks headless runs from their inputs to what they leave behind. Script text and options are
 * parsed in this process, where the wording of each mistake is pinned. Most of the run tests then
 * start the game's binary with a script and read its exit status, output, trace and folders. Tests
 * that need files write them to a TempDir of their own, and Folders points the game's three
 * folders into it. The statuses pinned are 1 for a folder that cannot be made, 2 for bad options
 * and 3 for a script that cannot run.
 */
#include "app/HeadlessRunner.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Script.h"
#include "platform/Prefs.h"
#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// The tag keeps two runs in one TempDir apart: "a" gives dataa, cachea and picturesa, while runs
// with the same tag share their folders. The result starts with a space, so it can be added
// straight to a command line.
std::string Folders(const TempDir& d, const std::string& tag = "") {
  return " --data-dir " + d / ("data" + tag) + " --cache-dir " + d / ("cache" + tag) +
         " --pictures-dir " + d / ("pictures" + tag);
}

// Moves on by one byte after each hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Script, ParsesAbsoluteAndRelativeTimesAndComments) {
  ScriptError e;
  auto s = ParseScript("# warm up\n0.5 down 10 20\n+0.25 move 30 40  # on\n+0 up\n2 quit\n", e);
  ASSERT_TRUE(s) << e.message;
  ASSERT_EQ(s->steps.size(), 4u);
  // A relative time is added to the time of the step before it: 0.5 + 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(s->steps[1].time, 0.75);
  EXPECT_EQ(s->steps[1].numbers, (std::vector<float>{30, 40}));
  EXPECT_EQ(s->steps[2].line, 4);
  // A lift may say where, as a recorded session writes it; focus steps say on or off.
  s = ParseScript("0 down 1 2\n0 up 3 4\n1 focus off\n2 focus on\n", e);
  ASSERT_TRUE(s) << e.message;
  EXPECT_EQ(s->steps[1].numbers, (std::vector<float>{3, 4}));
  EXPECT_EQ(s->steps[2].text, "off");
}

TEST(Script, BadScriptsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"0 down 1 2\n1 jump\n", 2, "unknown command \"jump\""},
      {"0 down 1 x\n", 1, "bad number \"x\""},
      {"1 down 1 2\n0.5 up\n", 2, "time 0.5 goes backwards"},
      {"abc quit\n", 1, "bad time \"abc\""},
      {"0 drag 1 2 3\n", 1, "drag takes 5 argument(s)"},
      {"\n\n0 press\n", 3, "press takes 1 argument(s)"},
      {"0 down 1 nan\n", 1, "bad number \"nan\""},
      {"0 down 1 1e39\n", 1, "bad number \"1e39\""},  // finite, but not as a float
      {"+2000 down 1 2\n+2000 up\n", 2, "time +2000 (4000 s) is past --max-time 3600"},
      {"1000000 quit\n", 1, "time 1000000 (1e+06 s) is past --max-time 3600"},
      {"3599 drag 1 2 3 4 5\n", 1, "drag ends at 3604 s, past --max-time 3600"},
      {"0 up 1\n", 1, "up takes 0 or 2 argument(s)"},
      {"0 focus\n", 1, "focus takes 1 argument(s)"},
      {"0 focus maybe\n", 1, "focus takes on or off, not \"maybe\""},
  };
  for (const Case& c : cases) {
    ScriptError e;
    EXPECT_FALSE(ParseScript(c.text, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.message, c.message) << c.text;
  }
}

// A time is plain decimal seconds, absolute or after one "+"; anything else strtod would take
// is a bad time, said on its line.
TEST(Script, TimesArePlainDecimalNumbers) {
  // Leading zeros do not make a number octal, so "007" is 7. A digit may be missing on one side of
  // the point, but not on both: "." is in the bad list.
  const struct {
    const char* time;
    double seconds;
  } good[] = {{"0", 0},  {"2", 2},  {"007", 7},    {"0.25", 0.25}, {".5", 0.5},
              {"3.", 3}, {"+0", 0}, {"+1.5", 1.5}, {"+.25", 0.25}, {"+007.50", 7.5}};
  for (const auto& c : good) {
    ScriptError e;
    // The step before is at 0, so a relative time gives the same seconds as an absolute one. The
    // ceiling of 10 lies above the largest value here, 7.5.
    const auto s = ParseScript("0 up\n" + std::string(c.time) + " up\n", e, 10);
    ASSERT_TRUE(s) << c.time << ": " << e.message;
    EXPECT_DOUBLE_EQ(s->steps[1].time, c.seconds) << c.time;
  }
  const std::string bad[] = {"++1",  "+-1",   "-1",  "-0",  "+",        ".",
                             "0x10", "0X1p3", "1e3", "1E0", "+1e1",     "inf",
                             "+nan", "1.2.3", "1,5", "1_0", "\xd9\xa1", std::string(400, '9')};
  for (const std::string& time : bad) {
    ScriptError e;
    // The huge ceiling keeps the time limit out of the way, so a word is refused for its form. The
    // 400 nines are too large for a double, and they too must be called a bad time rather than a
    // late one.
    EXPECT_FALSE(ParseScript("0 up\n" + time + " up\n", e, 1e300)) << time;
    EXPECT_EQ(e.line, 2) << time;
    // The expected text goes through EchoWord as well, because the longest word is cut short in
    // the message.
    EXPECT_EQ(e.message, "bad time " + EchoWord(time)) << time;
  }
}

TEST(Script, TheCeilingOfGameTimeIsTheOneGiven) {
  ScriptError e;
  // The ceiling itself is allowed: a step at exactly 10 passes, while 6 + 6 = 12 does not. The
  // last check shows that a higher ceiling replaces the default of 3600 rather than adding to it.
  EXPECT_TRUE(ParseScript("10 quit\n", e, 10)) << e.message;
  EXPECT_FALSE(ParseScript("+6 up\n+6 quit\n", e, 10));
  EXPECT_EQ(e.message, "time +6 (12 s) is past --max-time 10");
  EXPECT_TRUE(ParseScript("5000 quit\n", e, 6000)) << e.message;
}

TEST(Script, ErrorLinesEchoAWordCutShortAndWithoutControlBytes) {
  EXPECT_EQ(EchoWord("StartButton"), "\"StartButton\"");
  // The escape byte becomes "?", and the printable rest of the terminal sequence is kept. That is
  // enough to stop a script's text from steering the terminal.
  EXPECT_EQ(EchoWord("a\x1b[2Jb"), "\"a?[2Jb\"");
  // At most 40 bytes are kept, and the dots stand outside the closing quote, so they cannot be
  // taken for part of the word.
  EXPECT_EQ(EchoWord(std::string(500, 'x')), "\"" + std::string(40, 'x') + "\"...");
  // A cut never splits a UTF-8 character: 39 bytes, then a two-byte one across the cut.
  EXPECT_EQ(EchoWord(std::string(39, 'x') + "\xc3\xa9tail"), "\"" + std::string(39, 'x') + "\"...");
  ScriptError e;
  EXPECT_FALSE(ParseScript("0 " + std::string(100000, 'z') + "\n", e));
  // The word has 100000 bytes, so the message can stay this short only if the parser's own errors
  // go through the same cut.
  EXPECT_LT(e.message.size(), 80u) << e.message;
}

TEST(Options, RunLimitsRefuseAClockThatCannotReachItsEnd) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
  };
  // A step that is a valid number but too small gets its own message, while zero counts as
  // malformed. Of the values here, 0.0001 is accepted and 0.00001 is not.
  const Case cases[] = {
      {{"--dt", "1e-300"}, "--dt 1e-300 is too small"},
      {{"--dt", "0.00001"}, "--dt 0.00001 is too small"},
      {{"--dt", "0"}, "bad --dt \"0\""},
      {{"--dt", "0.0001"}, nullptr},
      {{"--max-time", "0"}, "bad --max-time \"0\""},
      {{"--max-time", "inf"}, "bad --max-time \"inf\""},
      {{"--max-time", "1e7"}, "bad --max-time \"1e7\""},
      {{"--max-time", "90"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("denim")};
    // The pointers lead into the strings of the case, which outlive the call. The casts are needed
    // because ParseOptions takes a writable argv.
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string error;
    const auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
    if (!c.error) {
      EXPECT_TRUE(o) << c.args[1] << ": " << error;
      continue;
    }
    EXPECT_FALSE(o) << c.args[1];
    // Only the start of the message is compared, so it may go on to explain the limit.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  std::vector<char*> argv{const_cast<char*>("denim")};
  std::string error;
  // With no options at all, the limit is the 3600 s that the script errors above quote.
  EXPECT_EQ(ParseOptions(1, argv.data(), error)->maxTime, 3600);
}

TEST(HeadlessRun, ScriptsThatCannotRunExitWith3BeforeAnythingIsWritten) {
  TempDir d;
  test::WriteFile(d / "bad.txt", "0 down 1 2\n0.5 wiggle\n");
  test::WriteFile(d / "long.txt", "0 down 1 2\n100 quit\n");
  test::WriteFile(d / "hex.txt", "0 down 1 2\n0x10 up\n");
  // A folder can bear a script's name, and it must be told from a file that cannot be read.
  std::filesystem::create_directory(d / "folder.txt");
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--script " + d / "folder.txt", "folder.txt: is a folder, not a script"},
      {"--script " + d / "long.txt" + " --max-time 50",
       "long.txt:2: time 100 (100 s) is past --max-time 50"},
      {"--script " + d / "bad.txt" + " --max-time 50", "bad.txt:2: unknown command \"wiggle\""},
      {"--script " + d / "hex.txt", "hex.txt:2: bad time \"0x10\""},
  };
  for (const Case& c : cases) {
    auto r = RunDenim("--headless " + c.args + " --trace " + d / "t.jsonl" + Folders(d));
    EXPECT_EQ(r.status, 3) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(d / "t.jsonl")) << c.args;
    // The data folder is missing too, so the script is judged before any folder is made.
    EXPECT_FALSE(std::filesystem::exists(d / "data")) << c.args;
  }
}

TEST(HeadlessRun, APressOfAControlTheSceneLacksFailsBeforeTheFirstFrame) {
  TempDir d;
  const std::string name = "No" + std::string(5000, 'x');
  test::WriteFile(d / "s.txt", "0.1 shot " + d / "shot.png" + "\n0.5 press JeansColor2\n" +
                                   "0.6 press " + name + "\n");
  auto r =
      RunDenim("--headless --script " + d / "s.txt" + " --trace " + d / "t.jsonl" + Folders(d));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("s.txt:3: no shown control named \"Noxxx"), std::string::npos)
      << r.output.substr(0, 2000);
  // The name holds 5000 x's, so even 100 in a row would mean that it was printed at length.
  EXPECT_EQ(r.output.find(std::string(100, 'x')), std::string::npos) << "the name was not cut";
  EXPECT_FALSE(std::filesystem::exists(d / "shot.png"));
  // Only the scene's build is in the trace: no frame ran.
  std::istringstream trace(test::ReadFile(d / "t.jsonl").value_or(""));
  for (std::string line; std::getline(trace, line);) {
    EXPECT_EQ(nlohmann::json::parse(line)["f"], 0) << line;
  }
}

// The trace's first line is the seed the run's draws use: --seed, or 1 for a headless run
// without one (scripts and tests repeat by default).
TEST(HeadlessRun, TheTracesFirstLineIsTheSeedInUse) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.1 quit\n");
  // The last seed is 2^53 - 1, up to which a double holds every whole number exactly, so it must
  // come back from the JSON unrounded.
  for (const auto& [args, seed] : {std::pair<std::string, uint64_t>{"", 1},
                                   {" --seed 42", 42},
                                   {" --seed 9007199254740991", 9007199254740991ull}}) {
    auto r = RunDenim("--headless --size 90x160 --script " + d / "s.txt" + args + " --trace " +
                      d / "t.jsonl" + Folders(d));
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream trace(test::ReadFile(d / "t.jsonl").value_or(""));
    std::string line;
    ASSERT_TRUE(std::getline(trace, line));
    const nlohmann::json first = nlohmann::json::parse(line);
    EXPECT_EQ(first["ev"], "seed") << line;
    EXPECT_EQ(first["value"].get<uint64_t>(), seed) << line;
    EXPECT_EQ(first["f"], 0) << line;
  }
}

TEST(HeadlessRun, AFolderThatCannotBeMadeFailsTheRun) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.2 quit\n");
  // A plain file stands where a parent folder is needed, so nothing can be made below it.
  test::WriteFile(d / "file", "not a folder");
  const std::string base =
      "--headless --scene demo --script " + d / "s.txt" + " --trace " + d / "t.jsonl";
  // The first row fails on the data folder. In the second, data and cache could be made and only
  // pictures fails, and there must still be no trace.
  const std::string rows[] = {
      " --data-dir " + d / "file/data" + " --cache-dir " + d / "c" + " --pictures-dir " + d / "p",
      " --data-dir " + d / "d" + " --cache-dir " + d / "c" + " --pictures-dir " + d / "file/p",
  };
  for (const std::string& folders : rows) {
    auto r = RunDenim(base + folders);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("denim: cannot make the folder " + d / "file/"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(d / "t.jsonl"));
  }
}

TEST(HeadlessRun, FinishRunSavesAStoreOnlyWhenAChangeIsUnsaved) {
  TempDir d;
  Files::SetRoots(d / "data", d / "cache", d / "pictures");
  Prefs::Open(d / "data/prefs.txt");
  Prefs::SetInt("coins", 7);
  // The coins set above are not yet on disk. FinishRun writes them and hands back the status it
  // was given, and opening the store again reads the 7 from the file.
  EXPECT_EQ(FinishRun(143), 143);
  Prefs::Open(d / "data/prefs.txt");
  EXPECT_EQ(Prefs::GetInt("coins"), 7);
  // With the file gone and nothing changed since it was opened, any save would bring it back,
  // which makes a needless write visible.
  std::filesystem::remove(d / "data/prefs.txt");
  EXPECT_EQ(FinishRun(0), 0);
  EXPECT_FALSE(std::filesystem::exists(d / "data/prefs.txt")) << "a clean store was saved again";
}

// Peak memory of the game scene shown for 2 s and for 10 s of frames: the same, when the
// frames in flight are bounded (the driver queued some 1 MB a frame without it).
TEST(HeadlessRun, MemoryStaysFlatAsFramesGoBy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's quarantine grows with every free";
#endif
  TempDir d;
  long peak[2] = {0, 0};
  const char* scripts[2] = {"2 quit\n", "10 quit\n"};
  for (int i = 0; i < 2; ++i) {
    const std::string script = d / ("s" + std::to_string(i) + ".txt");
    test::WriteFile(script, scripts[i]);
    // Spawned directly instead of through RunDenim, because WaitChild also reports the peak memory
    // of that one child.
    const pid_t pid =
        testing::SpawnDenim({"--headless", "--script", script, "--data-dir", d / "data",
                             "--cache-dir", d / "cache", "--pictures-dir", d / "pictures"},
                            d / "out.txt");
    const auto end = testing::WaitChild(pid);
    ASSERT_TRUE(end);
    ASSERT_EQ(end->status, 0) << test::ReadFile(d / "out.txt").value_or("");
    peak[i] = end->peakKb;
  }
  // The peaks are in KB, so the allowance is 64 MB. At 1 MB a frame, 64 frames of the 8 extra
  // seconds would already use it up.
  EXPECT_LT(peak[1] - peak[0], 64 * 1024)
      << "2 s: " << peak[0] << " KB, 10 s: " << peak[1] << " KB";
}

TEST(HeadlessRun, BadScriptExitsWithStatus3AndWritesNoTrace) {
  TempDir d;
  test::WriteFile(d / "bad.txt", "0 down 1 2\n0.5 wiggle\n");
  auto r =
      RunDenim("--headless --script " + d / "bad.txt" + " --trace " + d / "t.jsonl" + Folders(d));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("bad.txt:2: unknown command \"wiggle\""), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(d / "t.jsonl"));

  // A script that is not there gives the same status as one that does not parse.
  auto missing = RunDenim("--headless --script " + d / "none.txt" + Folders(d));
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.output.find("cannot read the script"), std::string::npos);
}

// A value that is no number and an option that does not exist both give 2, which a caller can tell
// from the 3 of a bad script.
TEST(HeadlessRun, BadOptionExitsWithStatus2) {
  EXPECT_EQ(RunDenim("--headless --dt zero").status, 2);
  EXPECT_EQ(RunDenim("--frobnicate").status, 2);
}

TEST(HeadlessRun, SameSeedScriptAndDtGiveAByteIdenticalTraceWhateverTheFolders) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.1 down 100 200\n+0.2 drag 100 200 300 400 0.5\n+1 quit\n");
  const std::string common = "--headless --scene demo --seed 5 --dt 0.02 --script " + d / "s.txt";
  // The two runs differ only in the trace's name and the folders, so any path written to the trace
  // would make the files differ.
  ASSERT_EQ(RunDenim(common + " --trace " + d / "a.jsonl" + Folders(d, "a")).status, 0);
  ASSERT_EQ(RunDenim(common + " --trace " + d / "b.jsonl" + Folders(d, "b")).status, 0);
  const std::string a = test::ReadFile(d / "a.jsonl").value_or("");
  // Two missing traces would both read as empty and compare equal, so this has to be checked
  // first.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, test::ReadFile(d / "b.jsonl").value_or(""));
  EXPECT_NE(a.find("\"ev\":\"scene\""), std::string::npos);
  // The script's y of 200 is measured from the top and the trace's from the bottom: 1920 - 200 =
  // 1720.
  EXPECT_NE(a.find("touch down at 100 1720"), std::string::npos);  // top-left to bottom-left
}

// The game's art and sound are kept in the cache folder: a second run reads them, a damaged
// entry is made again, and none of it shows in the trace.
TEST(HeadlessRun, AWarmOrDamagedAssetCacheGivesTheTraceOfAColdOne) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.3 press StartButton\n+0.5 quit\n");
  const std::string common =
      "--headless --size 90x160 --seed 3 --dt 0.05 --script " + d / "s.txt" + Folders(d);
  // Each call shares the seed, step, script and folders and changes only the trace's name, so the
  // state of the cache is what separates the runs.
  auto run = [&](const std::string& name) {
    const auto r = RunDenim(common + " --trace " + d / name);
    EXPECT_EQ(r.status, 0) << r.output;
    return test::ReadFile(d / name).value_or("");
  };
  const std::string cold = run("cold.jsonl");
  ASSERT_FALSE(cold.empty());
  const std::set<std::string> entries = test::ListDir(d / "cache/assets");
  // Makes sure that the cold run filled the cache; with no entries the loops below would check
  // nothing.
  ASSERT_GT(entries.size(), 20u);
  // Holds the bytes of the cold run, both to damage copies of them and to compare with what is
  // made again.
  std::map<std::string, std::string> made;
  for (const std::string& e : entries) made[e] = test::ReadFile(d / "cache/assets/" + e).value();
  ASSERT_TRUE(made.count("sound_music.bin"));
  ASSERT_TRUE(made.count("emoji_sticker0.bin"));
  EXPECT_EQ(run("warm.jsonl"), cold);
  // Every entry damaged in its own way: one byte flipped, cut short, or emptied.
  int i = 0;
  // The map goes through the entries in name order, so an entry's place modulo 3 picks the same
  // damage every time.
  for (const auto& [e, bytes] : made) {
    std::string bad = bytes;
    if (i % 3 == 0) bad[bad.size() / 2] ^= 0x40;
    if (i % 3 == 1) bad.resize(bad.size() - 1);
    if (i % 3 == 2) bad.clear();
    test::WriteFile(d / "cache/assets/" + e, bad);
    ++i;
  }
  EXPECT_EQ(run("damaged.jsonl"), cold);
  for (const auto& [e, bytes] : made) {
    // The bytes must match as well as the trace, so a damaged entry is replaced on disk and not
    // merely passed over.
    EXPECT_EQ(test::ReadFile(d / "cache/assets/" + e).value_or(""), bytes) << e << " made again";
  }
}

TEST(HeadlessRun, TheBuiltInPlayerPlaysALevelAndSaysWhyItStops) {
  TempDir d;
  auto r = RunDenim("--headless --size 270x480 --autoplay 2 --seed 4 --trace " + d / "t.jsonl" +
                    Folders(d));
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
  EXPECT_EQ(trace.find("\"ev\":\"error\""), std::string::npos) << trace;
  // It went all the way: stickers placed and painted, the catwalk, the share panel.
  EXPECT_NE(trace.find("adding a paint canvas to Decal 1"), std::string::npos);
  EXPECT_NE(trace.find("\"name\":\"ShareEndPanel\",\"on\":true"), std::string::npos);
  // One line a level, and a line when the end panel cannot take it on to a second.
  size_t levels = 0;
  // The first report may open the output with no newline before it, so the first search goes
  // without one. Later hits must start a line, which keeps "the next level yet" in the stop
  // message from being counted.
  for (size_t at = r.output.find("level "); at != std::string::npos;
       at = r.output.find("\nlevel ", at + 1)) {
    ++levels;
  }
  const bool stopped =
      r.output.find("autoplay: played 1 level; the end panel cannot go on to the next level yet") !=
      std::string::npos;
  // Either both levels were reported, or one was and the player said why it stopped. A single
  // level without that line fails.
  EXPECT_TRUE(levels == 2 || (levels == 1 && stopped)) << r.output;
  EXPECT_NE(r.output.find("level 1: wish jeans "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("; rating "), std::string::npos) << r.output;
}

// A long frame answers a press a frame later and squeezes a drag or a stroke into one move:
// the player still plays two whole levels, at --dt 1 (the longest the options take) too.
TEST(HeadlessRun, TheBuiltInPlayerPlaysAtLongFrames) {
  for (const char* dt : {"1", "0.5", "0.3"}) {
    TempDir d;
    auto r = RunDenim("--headless --size 90x160 --autoplay 2 --seed 1 --dt " + std::string(dt) +
                      " --trace " + d / "t.jsonl" + Folders(d));
    EXPECT_EQ(r.status, 0) << dt << "\n" << r.output;
    // The report of each level must appear exactly once, so a level that is repeated or skipped
    // fails at any of the three steps.
    EXPECT_EQ(Count(r.output, "level 1: wish jeans "), 1u) << dt << "\n" << r.output;
    EXPECT_EQ(Count(r.output, "level 2: wish jeans "), 1u) << dt << "\n" << r.output;
    // No line from the player itself is allowed, so stopping early is not accepted here as it is
    // in the test before.
    EXPECT_EQ(r.output.find("autoplay:"), std::string::npos) << dt << "\n" << r.output;
    const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
    EXPECT_EQ(Count(trace, "\"name\":\"ShareEndPanel\",\"on\":true"), 2u) << dt;
    EXPECT_NE(trace.find("\"clip\":\"spray\""), std::string::npos) << dt << ": painted";
  }
}

TEST(HeadlessRun, TheBuiltInPlayerTakesNoScript) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.2 quit\n");
  auto r = RunDenim("--headless --autoplay 1 --script " + d / "s.txt" + Folders(d));
  // The script is valid, so the clash counts as a bad option with status 2, not as a bad script
  // with 3.
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("--autoplay plays by itself; it takes no --script"), std::string::npos);
}

}  // namespace
}  // namespace denim
