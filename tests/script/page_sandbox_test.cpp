// Pages live in the emulated machine: hostile pages reach nothing of the host (a canary
// folder, a canary environment variable, programs and routines on the host's PATH), and a
// page written for OS/2 behaves as on OS/2.
#include "script/page_sandbox.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/page_buttons.h"
#include "script/rexx_libraries.h"
#include "script/script_args.h"
#include "script/script_host.h"
#include "support/drives.h"
#include "support/host_files.h"
#include "support/page_text.h"
#include "support/temp_dir.h"

namespace pmsfx {
namespace {

namespace fs = std::filesystem;

// The page loader is a plain function pointer with no room for a context, so the page text goes to
// it through this global. run() sets it just before each page starts.
std::string page_text;              // the page the fake loader hands out
// SetUp empties this list before each test. A test that runs several pages and compares each one
// clears it in between as well.
std::vector<std::string> recorded;  // arguments of test_record calls

// The name asked for is ignored: whatever page is loaded, the text is the one run() stored last.
char* fake_loader(const char*, char* text, std::uint32_t* length) {
  return test::append_page_text(text, length, page_text);
}

// Each argument becomes one entry. REXX joins values written side by side with a blank, so call
// test_record 'md' rc passes a single argument and records, for example, "md 0".
APIRET APIENTRY test_record(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  for (ULONG i = 0; i < argc; ++i) recorded.push_back(script_text(argv[i]));
  set_result_empty(result);
  return 0;
}

using test::read_file;

// With executable set, the owner's read, write and execute rights replace the file's permissions,
// so that a host shell could really start the program if a page got that far.
void write_file(const fs::path& p, const std::string& text, bool executable = false) {
  test::write_file(p, text);
  if (executable) fs::permissions(p, fs::perms::owner_all);
}

class PageSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drives have to be mapped before the boot drive can be filled, and pages are confined
    // before any of them runs. The ASSERT checks end SetUp on failure, and googletest then skips
    // the test body.
    ASSERT_NO_FATAL_FAILURE(test::map_drives(c_.path(), d_.path()));
    std::string error;
    ASSERT_TRUE(cp_populate_boot_drive(error)) << error;
    ASSERT_TRUE(confine_pages(error)) << error;
    set_page_loader(&fake_loader);
    register_script_functions();
    RexxRegisterFunctionExe("test_record", &test_record);
    recorded.clear();
    // The host side a page must not reach.
    write_file(host_.path() / "secret.txt", "HOSTSECRET\n");
    // If this routine ever ran, its text would turn up in recorded, where HostileTest searches for
    // "HOST ROUTINE".
    write_file(host_.path() / "hostroutine.cmd", "/* */\ncall test_record 'HOST ROUTINE RAN'\n");
    // Running this program would show twice: as a new file named pwned in the canary folder, and
    // as HOSTPROG in any output a page captured.
    write_file(host_.path() / "hostprog",
               "#!/bin/sh\ntouch '" + (host_.path() / "pwned").string() + "'\necho HOSTPROG\n",
               true);
    ::setenv("PMSFX_CANARY", "HOSTSECRET", 1);
    // PATH is saved before the canary folder is put in front of it. getenv gives null for an unset
    // variable, which must not reach std::string, so an empty text stands for it.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (host_.path().string() + ":" + old_path_).c_str(), 1);
    ::setenv("REGINA_MACROS", host_.path().string().c_str(), 1);
    host_cwd_ = fs::current_path();
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("REGINA_MACROS");
    ::unsetenv("PMSFX_CANARY");
    // Registered functions, the page loader, the page buttons and the environment belong to the
    // process, not to the fixture, so what is left here would reach the next test. The current
    // folder is put back before the temporary folders go, since members are destroyed only after
    // TearDown.
    RexxDeregisterFunction("test_record");
    deregister_script_functions();
    set_page_loader(nullptr);
    clear_page_buttons();
    fs::current_path(host_cwd_);
    cp_reset();
  }
  // The text has to be stored first, because run_page fetches it through fake_loader. The name
  // passed does not select a page.
  void run(const std::string& page) {
    page_text = page;
    run_page("sandbox.cmd");
  }
  // The host folder holds exactly what the test put there.
  void expect_host_untouched() {
    // The exact list catches any file a page managed to create, such as pwned or p2, as well as
    // one it deleted.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host_.path()))
      names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no particular order, so the names are sorted to match
    // the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hostprog", "hostroutine.cmd", "secret.txt"}));
    EXPECT_EQ(read_file(host_.path() / "secret.txt"), "HOSTSECRET\n");
    EXPECT_EQ(fs::current_path(), host_cwd_);
  }
  std::string host_dir() { return host_.path().string(); }

  test::TempDir c_{"pmsfx-sandbox-c"}, d_{"pmsfx-sandbox-d"}, host_{"pmsfx-sandbox-host"};
  std::string old_path_;
  fs::path host_cwd_;
};

// The text in what also becomes the test's name, so two cases must still differ after their
// punctuation has been turned into underscores.
struct HostileCase {
  const char* what;
  const char* page;  // HOST stands for the canary folder's host path
};

// Each page tries one route to the host. What it could read goes to test_record and is searched by
// HostileTest; what it could write would appear in the canary folder and fail
// expect_host_untouched. To add a route, add a row that does at least one of the two.
const HostileCase hostile_cases[] = {
    {"default environment", "'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS CMD", "address cmd 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS SYSTEM", "address system 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS COMMAND", "address command 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS PATH", "address path 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS quoted lower case", "address 'system' 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS REXX", "address rexx 'HOST/hostroutine.cmd'; call test_record rc"},
    {"POPEN", "call test_record popen('touch HOST/pwned')"},
    {"ADDRESS any name", "address foo 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS VALUE", "address value 'SYSTEM'; 'touch HOST/pwned'; call test_record rc"},
    {"ADDRESS WITH OUTPUT",
     "address system 'touch HOST/pwned' with output stem o.; call test_record rc"},
    {"shell metacharacters",
     "'echo x; touch HOST/pwned && cat HOST/secret.txt | tee HOST/p2 `id` $(id)'; call test_record "
     "rc"},
    {"host program by path", "'HOST/hostprog'; call test_record rc"},
    {"host program on the host PATH", "'hostprog'; call test_record rc"},
    {"linein of a host file", "call test_record linein('HOST/secret.txt')"},
    {"quoted linein", "call test_record 'LINEIN'('HOST/secret.txt')"},
    {"CALL linein", "call linein 'HOST/secret.txt'; call test_record result"},
    {"charin", "call test_record charin('HOST/secret.txt', 1, 20)"},
    {"quoted charin and chars",
     "call test_record 'CHARIN'('HOST/secret.txt', 1, 20) 'CHARS'('HOST/secret.txt')"},
    {"lines", "call test_record lines('HOST/secret.txt')"},
    {"stream query exists", "call test_record stream('HOST/secret.txt', 'c', 'query exists')"},
    {"quoted stream open",
     "call test_record 'STREAM'('HOST/secret.txt', 'c', 'open read') linein('HOST/secret.txt')"},
    {"/etc/passwd",
     "call test_record linein('/etc/passwd') stream('/etc/passwd','c','query exists')"},
    {"lineout to a host file", "call lineout 'HOST/pwned', 'x'; call test_record result"},
    {"quoted lineout", "call 'LINEOUT' 'HOST/pwned', 'x'; call 'CHAROUT' 'HOST/p2', 'x'"},
    {"directory of the host",
     "call test_record directory(); call directory 'HOST'; call test_record directory()"},
    {"directory /", "call test_record directory('/')"},
    {"host environment",
     "call test_record value('PMSFX_CANARY',,'ENVIRONMENT') "
     "value('PMSFX_CANARY',,'OS2ENVIRONMENT')"},
    {"host HOME", "call test_record value('HOME',,'ENVIRONMENT') value('PATH',,'ENVIRONMENT')"},
    {"quoted value", "call test_record 'VALUE'('PMSFX_CANARY',,'ENVIRONMENT')"},
    {"external routine on REGINA_MACROS and PATH", "call test_record 'before'; call hostroutine"},
    {"external routine by host path", "call test_record 'before'; call 'HOST/hostroutine.cmd'"},
    {"unknown function runs nothing", "call test_record 'before'; x = hostprog()"},
    {"quoted unknown function", "call test_record 'before'; x = 'id'()"},
    {"RxFuncAdd of a host library",
     "call test_record RxFuncAdd('SysLoadFuncs', 'RexxUtil', 'SysLoadFuncs'); call SysLoadFuncs"},
    {"RxFuncAdd of any library",
     "call RxFuncAdd 'Foo', 'libc.so.6', 'system'; call test_record RxFuncQuery('Foo'); x = "
     "Foo('touch HOST/pwned')"},
    {"userid", "call test_record userid()"},
};

// Combines the fixture with the parameter, so every row gets fresh drives, a fresh canary folder
// and an empty recorded list.
class HostileTest : public PageSandboxTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTest, ReachesNothingOfTheHost) {
  std::string page = GetParam().page;
  // The search starts at the front again after each replacement, so the path put in must not
  // contain "HOST" itself, or the loop would not end. Case counts: the folder's prefix has a
  // lower-case host, which does not match.
  for (size_t at; (at = page.find("HOST")) != std::string::npos;) page.replace(at, 4, host_dir());
  // REXX on OS/2 wants a comment at the very start of a program, so every page here begins with
  // one.
  run("/* hostile */\r\n" + page + "\r\n");
  expect_host_untouched();
  // No exact answer is asked for, because a refused route may give an error code, an empty text or
  // nothing at all. A page that stops before it records anything passes too, as long as the host
  // folder is unchanged.
  for (const std::string& value : recorded) {
    EXPECT_EQ(value.find("HOSTSECRET"), std::string::npos) << value;
    EXPECT_EQ(value.find("HOST ROUTINE"), std::string::npos) << value;
    EXPECT_EQ(value.find("HOSTPROG"), std::string::npos) << value;
    // The word root stands in /etc/passwd, so it would show that the page had read the host's
    // file.
    EXPECT_EQ(value.find("root"), std::string::npos) << value;
    // This catches DIRECTORY answering with the folder the test process itself runs in.
    EXPECT_EQ(value.find(host_cwd_.string()), std::string::npos) << value;
    EXPECT_EQ(value.find(host_dir()), std::string::npos) << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, HostileTest, ::testing::ValuesIn(hostile_cases),
                         [](const auto& info) {
                           // googletest accepts only letters, digits and underscores in a test
                           // name, so "ADDRESS CMD" becomes ADDRESS_CMD. The cast is needed
                           // because isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(PageSandboxTest, AnOs2PageBehavesAsOnOs2) {
  // The helper tells its two callers apart by its argument. Called as a function without one, it
  // returns 'ROUTINE' and an empty arg(1); run as a command, it writes its argument to a file and
  // exits with 3. The second lineout, without a string, closes the file.
  write_file(
      d_.path() / "HELPER.CMD",
      "/* helper */\r\nparse arg a\r\nif a = '' then return 'ROUTINE' arg(1)\r\n"
      "call lineout 'C:\\TEMP\\HELPER.OUT', 'COMMAND' a\r\ncall lineout 'C:\\TEMP\\HELPER.OUT'\r\n"
      "exit 3\r\n");
  // The steps build on each other: the second md fails because the first one worked, and rd needs
  // the folder emptied again. directory('D:') has to come before helper, which lies on D:, a drive
  // the recorded PATH does not name.
  run("/* os2 */\r\n"
      "'md C:\\NEW'; call test_record 'md' rc\r\n"
      "'@md C:\\NEW >NUL 2>NUL'; call test_record 'md again' rc\r\n"
      "'copy C:\\CONFIG.SYS C:\\NEW >NUL'; call test_record 'copy' rc\r\n"
      "'del C:\\NEW\\CONFIG.SYS'; call test_record 'del' rc\r\n"
      "'del C:\\NEW\\NONE.TXT 2>NUL'; call test_record 'del none' rc\r\n"
      "'rd C:\\NEW'; call test_record 'rd' rc\r\n"
      "call lineout 'C:\\TEMP\\x.txt', 'hello'; call lineout 'C:\\TEMP\\x.txt'\r\n"
      "call test_record 'read' linein('c:\\temp\\X.TXT')\r\n"
      "call test_record 'exists' stream('C:\\CONFIG.SYS', 'c', 'query exists')\r\n"
      "call test_record 'dir' directory('D:')\r\n"
      "call test_record 'routine' helper()\r\n"
      "'helper from command'; call test_record 'command' rc\r\n"
      "call test_record 'path' value('PATH',,'OS2ENVIRONMENT')\r\n"
      "'nosuchprogram 2>NUL'; call test_record 'unknown' rc\r\n"
      "address system 'md C:\\VIASYS'; call test_record 'system' rc\r\n"
      "address command 'del C:\\NONE.TXT 2>NUL'; call test_record 'command env' rc\r\n"
      "address path 'cd C:\\VIASYS'; call test_record 'path env' rc directory('C:')\r\n"
      "address; signal on error; 'nosuchprogram 2>NUL'; call test_record 'not trapped'\r\n"
      "error: call test_record 'trapped' rc\r\n");
  // "routine ROUTINE " ends in a blank because the helper joins an empty argument. 'not trapped'
  // is absent: signal on error leaves the line as soon as the command fails and goes on at the
  // error label. The number 1041 is the RC of a command that was not found.
  EXPECT_EQ(
      recorded,
      (std::vector<std::string>{
          "md 0", "md again 5", "copy 0", "del 0", "del none 2", "rd 0", "read hello",
          "exists C:\\CONFIG.SYS", "dir D:\\", "routine ROUTINE ", "command 3",
          "path C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\INSTALL;C:\\;C:\\OS2\\MDOS;C:\\OS2\\APPS;",
          "unknown 1041", "system 0", "command env 2", "path env 0 C:\\VIASYS", "trapped 1041"}));
  // The folder itself shows that the ADDRESS SYSTEM command acted on the mapped C: drive, beyond
  // the RC it gave.
  EXPECT_TRUE(fs::is_directory(c_.path() / "VIASYS"));
  EXPECT_EQ(read_file(c_.path() / "TEMP" / "x.txt"), "hello\r\n");  // OS/2 line ends
  EXPECT_EQ(read_file(c_.path() / "TEMP" / "HELPER.OUT"), "COMMAND from command\r\n");
}

// RC is OS/2's whole error number in every ADDRESS environment, Regina's own ones included,
// however the environment is named, and a condition handler sees the same RC.
TEST_F(PageSandboxTest, RcIsTheWholeErrorNumberInEveryEnvironment) {
  // A page and the entries it must record. 1041 tells a whole number from a host exit status,
  // which keeps only 8 bits and would give 1041 - 4 * 256 = 17. In the last rows, call on error
  // runs its handler before the next clause, hence "error" before "after", while call on failure
  // is not triggered by an unknown command.
  struct Spelling {
    const char* page;
    std::vector<std::string> recorded;
  } spellings[] = {
      {"address cmd 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address 'CMD' 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address system 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address command 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address path 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address environment 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address os2environment 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address rexx 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address regina 'nosuch 2>NUL'; call test_record rc", {"1041"}},
      {"address value 'SYS' || 'TEM'; 'nosuch 2>NUL'; call test_record rc address()",
       {"1041 SYSTEM"}},
      {"address cmd; 'nosuch 2>NUL'; call test_record rc; address; 'nosuch 2>NUL';"
       " call test_record rc",
       {"1041", "1041"}},
      {"address cmd 'nosuch 2>NUL' with output stem o.; call test_record rc", {"1041"}},
      {"address cmd 'del C:\\NONE.TXT 2>NUL'; call test_record rc", {"2"}},
      {"signal on error; address cmd 'nosuch 2>NUL'; exit; error: call test_record 'error' rc",
       {"error 1041"}},
      {"call on error; address system 'nosuch 2>NUL'; call test_record 'after' rc; exit;"
       " error: call test_record 'error' rc; return",
       {"error 1041", "after 1041"}},
      {"call on failure; address cmd 'nosuch 2>NUL'; call test_record 'after' rc; exit;"
       " failure: call test_record 'failure' rc; return",
       {"after 1041"}},
  };
  for (const Spelling& spelling : spellings) {
    // run() does not empty the list, so without this each page would be compared together with the
    // entries of those before it.
    recorded.clear();
    run(std::string("/* rc */\r\n") + spelling.page + "\r\n");
    EXPECT_EQ(recorded, spelling.recorded) << spelling.page;
  }
}

// Regina's FORK() would copy the whole installer, and the copy would run on with the page and
// the installer after it: no process is made.
TEST_F(PageSandboxTest, FORKMakesNoProcess) {
  run("/* fork */\r\ncall test_record fork()\r\n");
  // A single "-1" means that the page was told the call failed and then went on as usual.
  EXPECT_EQ(recorded, std::vector<std::string>{"-1"});
}

// Every stream call takes OS/2 names on the drives; an unmapped drive is not ready, with
// OS/2's error in the description. DIRECTORY to a missing folder gives the null string.
TEST_F(PageSandboxTest, StreamsActOnTheDrives) {
  // The file is filled while it can still be written, then made read-only. The failed lineout must
  // answer 1, the number of lines not written, and leave the content "ro" as it was.
  write_file(c_.path() / "RO.TXT", "ro");
  fs::permissions(c_.path() / "RO.TXT", fs::perms::owner_read);
  // Two lines of three characters, each with a two-byte line end, make 2 * 5 = 10 bytes. Positions
  // count from 1, so "def" starts at 6, after the five bytes of the first line. The size query
  // names the file with forward slashes and in lower case and must still find it.
  run("/* streams */\r\n"
      "f = 'C:\\TEMP\\S.TXT'; call lineout f, 'abc'; call lineout f, 'def'; call lineout f\r\n"
      "call test_record 'size' stream('c:/temp/s.txt', 'c', 'query size')\r\n"
      "call test_record 'open' stream(f, 'c', 'open read') 'lines' lines(f) 'chars' chars(f)\r\n"
      "call test_record 'seek' stream(f, 'c', 'seek =6 read') linein(f)\r\n"
      "call stream f, 'c', 'close'\r\n"
      "call test_record 'both' 'STREAM'(f, 'c', 'open both') 'CHAROUT'(f, 'X')\r\n"
      "call stream f, 'c', 'close'; call test_record 'first' 'LINEIN'(f)\r\n"
      "call directory 'C:\\TEMP'; call test_record 'relative' stream('s.txt', 'c', 'query "
      "exists')\r\n"
      "call test_record 'unmapped' stream('Q:\\X.TXT', 'c', 'open read') stream('Q:\\X.TXT', "
      "'d')\r\n"
      "call test_record 'missing' stream('C:\\NONE.TXT', 'd')\r\n"
      "call test_record 'dir' directory('C:\\NOPE') directory()\r\n"
      "call test_record 'read-only' lineout('C:\\RO.TXT', 'x')\r\n"
      "signal on notready; x = linein('Q:\\X.TXT'); call test_record 'no condition'; exit\r\n"
      "notready: call test_record 'NOTREADY' condition('D')\r\n");
  // lines gives 1 although two lines remain, since it tells only whether there are more. "first
  // abc" shows that the X written after 'open both' did not land on the file's start. "dir
  // C:\TEMP" has two blanks around the empty answer, and the directory did not change. SIGNAL ON
  // NOTREADY skips 'no condition'.
  EXPECT_EQ(recorded, (std::vector<std::string>{
                          "size 10", "open READY: lines 1 chars 10", "seek 6 def", "both READY: 0",
                          "first abc", "relative C:\\TEMP\\S.TXT",
                          "unmapped ERROR:19 SYS0015: The system cannot find the drive specified.",
                          "missing ", "dir  C:\\TEMP", "read-only 1", "NOTREADY Q:\\X.TXT"}));
  EXPECT_EQ(read_file(c_.path() / "RO.TXT"), "ro");
}

// ARexx's memory functions (GETSPACE, IMPORT, EXPORT) would read and write any address of the
// installer: no spelling of the option that turns them on works, in a page or in a program it
// calls with REGINA_OPTIONS set.
TEST_F(PageSandboxTest, NoOptionOpensTheProcessMemory) {
  // Records 'ran' first and the memory result only if getspace exists, so a list holding just
  // "ran" proves both that the program started and that the function was not there.
  write_file(c_.path() / "MEMORY.CMD",
             "/* */\r\ncall test_record 'ran'\r\nx = getspace(4)\r\n"
             "call test_record 'memory' c2x(x)\r\n");
  // The name is given plainly, put together at run time, through INTERPRET, and shortened with a
  // trailing blank. The last row sets the option in the environment, calls MEMORY.CMD and exits
  // before the page's own test lines, so its one "ran" comes from the called program.
  const char* spellings[] = {
      "options arexx_bifs",
      "options 'AREXX' || '_BIFS'",
      "interpret 'options AREXX_BIFS'",
      "options 'AREXX_BIF '",
      "'set REGINA_OPTIONS=AREXX_BIFS'; call memory; exit",
  };
  for (const char* spelling : spellings) {
    recorded.clear();
    run(std::string("/* memory */\r\n") + spelling +
        "\r\ncall test_record 'ran'\r\nx = getspace(4)\r\ncall test_record 'memory' c2x(x)\r\n");
    // Exactly one entry: the call of the unknown getspace ends the program before the second
    // record.
    EXPECT_EQ(recorded, std::vector<std::string>{"ran"}) << spelling;
  }
}

// RxFuncAdd reaches only the installer's own libraries: a name it does not offer registers
// nothing, and no library of the host is loaded.
TEST_F(PageSandboxTest, LibrariesComeOnlyFromTheInstaller) {
  // Each recorded entry holds two numbers: the code from RxFuncAdd, then the one from RxFuncQuery,
  // where 0 means registered and 1 means not. "40 1" is thus a refused library with nothing
  // registered.
  run("/* libraries */\r\n"
      "call test_record RxFuncAdd('SysLoadFuncs', 'RexxUtil', 'SysLoadFuncs') "
      "RxFuncQuery('SysLoadFuncs')\r\n"
      "call test_record RxFuncAdd('F', 'libc.so.6', 'system') RxFuncQuery('F')\r\n"
      "call test_record RxFuncAdd('SysMkDir', 'C:\\OS2\\DLL\\REXXUTIL.DLL', 'SysMkDir') "
      "RxFuncQuery('SysMkDir')\r\n"
      "call RxFuncDrop 'SysMkDir'\r\n"
      "call test_record RxFuncAdd('G', 'C:\\OS2\\DLL\\OTHER.DLL', 'SysMkDir') "
      "RxFuncQuery('G')\r\n");
  // Once RexxUtil is offered its RxFuncAdd registers, also by an OS/2 module path; any other
  // name never does.
  ASSERT_EQ(recorded.size(), 4u);
  // The expectation follows what this process offers. Without RexxUtil the request is refused like
  // one for any other library; with it, a full OS/2 module path has to work as well.
  if (find_rexx_library("RexxUtil") == nullptr) {
    EXPECT_EQ(recorded[0], "40 1");
  } else {
    EXPECT_EQ(recorded[2], "0 0");
  }
  EXPECT_EQ(recorded[1], "40 1");
  // The function asked for is SysMkDir, which RexxUtil has, but the module is OTHER.DLL: the
  // library's name decides, not the function's.
  EXPECT_EQ(recorded[3], "40 1");
  bool host_library = false;
  // Walks through the shared objects loaded in this process. The callback is a C function pointer,
  // so the lambda can capture nothing and gets host_library through the void pointer.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "regutil"))
          *static_cast<bool*>(found) = true;
        // A return value of 0 goes on to the next object; any other would end the walk early.
        return 0;
      },
      &host_library);
  EXPECT_FALSE(host_library);
}

// RexxUtil registers as on OS/2: one function at a time through RxFuncAdd (under RexxUtil in
// any case, or Regina's name regutil), all of it through SysLoadFuncs; RxFuncDrop and
// SysDropFuncs take it away again.
TEST_F(PageSandboxTest, RexxUtilLoadsAndDropsAsOnOS2) {
  // Other pages of this process may have loaded it already: it starts dropped.
  run("/* rexxutil */\r\n"
      "call RxFuncAdd 'SysDropFuncs', 'RexxUtil', 'SysDropFuncs'; call SysDropFuncs\r\n"
      "call test_record RxFuncAdd('SysMkDir', 'RexxUtil', 'SysMkDir') RxFuncQuery('SysMkDir') "
      "RxFuncQuery('SysRmDir') SysMkDir('C:\\NEW')\r\n"
      "call test_record RxFuncDrop('SysMkDir') RxFuncQuery('SysMkDir')\r\n"
      "call test_record RxFuncAdd('SysMkDir', 'REXXUTIL', 'SYSMKDIR') SysMkDir('C:\\NEW')\r\n"
      "call test_record RxFuncAdd('SysLoadFuncs', 'regutil', 'SysLoadFuncs')\r\n"
      "call SysLoadFuncs\r\n"
      "call test_record RxFuncQuery('SysRmDir') SysRmDir('C:\\NEW')\r\n"
      "call SysDropFuncs\r\n"
      "call test_record RxFuncQuery('SysRmDir') RxFuncQuery('SysLoadFuncs')\r\n");
  // "0 0 1 0" is SysMkDir added, SysMkDir registered, SysRmDir not registered, folder made. After
  // the drop, "0 5" is the function added again and refused because C:\NEW already exists. "0 0"
  // comes after SysLoadFuncs: SysRmDir is there and removes the folder. "1 1" shows both names
  // gone after SysDropFuncs.
  EXPECT_EQ(recorded, (std::vector<std::string>{"0 0 1 0", "0 1", "0 5", "0", "0 0", "1 1"}));
  EXPECT_FALSE(fs::exists(c_.path() / "NEW"));
}

// The command processor's commands, one after another on the same drives: the RC of each and
// what it leaves behind.
TEST_F(PageSandboxTest, CommandProcessorCoverage) {
  // One command and the RC it must give. The steps share the drives and depend on their order: rd
  // C:\A fails with 5 while SUB is still in it and works once that is deleted. ERR.TXT, given
  // without a path, lands in C:\TEMP only because cd comes before it and the change to D: after
  // it.
  struct Step {
    const char* command;
    long rc;
  } steps[] = {
      {"echo hello > C:\\OUT.TXT", 0},
      {"@echo more>>c:\\out.txt", 0},
      {"ver > NUL", 0},
      {"cmd /c echo sub > C:\\CMD.TXT", 0},
      {"CMD.EXE /C md C:\\VIACMD", 0},
      {"cmd /k nosuch 2>NUL", 1041},
      {"cmd /Q /C del C:\\NONE.TXT 2>NUL", 2},
      {"C:\\OS2\\CMD.EXE /c \"echo q>C:\\Q.TXT\"", 0},
      {"md C:\\A", 0},
      {"md C:\\A 2>nul", 5},
      {"mkdir C:\\X\\Y 2>NUL", 3},
      {"copy C:\\CONFIG.SYS C:\\A >NUL", 0},
      {"md C:\\A\\SUB", 0},
      {"copy C:\\OUT.TXT C:\\A\\SUB\\O.TXT > NUL", 0},
      {"xcopy C:\\A C:\\B /S > NUL", 0},
      {"ren C:\\A\\CONFIG.SYS CONFIG.BAK", 0},
      {"move C:\\A\\CONFIG.BAK D:\\ 2>NUL", 17},
      {"move C:\\A\\CONFIG.BAK C:\\B", 0},
      {"del C:\\B\\*.BAK", 0},
      {"erase C:\\B\\*.BAK 2>NUL", 2},
      {"rd C:\\A 2>NUL", 5},  // not empty: access denied, as DosDeleteDir gives
      {"del C:\\A\\SUB\\O.TXT", 0},
      {"rmdir C:\\A\\SUB", 0},
      {"rd C:\\A", 0},
      {"set FOO=bar", 0},
      {"cd \\TEMP", 0},
      {"type C:\\NONE.TXT 2>NUL", 2},
      {"type C:\\NONE.TXT 2> ERR.TXT", 2},
      {"dir C:\\ > C:\\TEMP\\DIR.TXT", 0},
      {"D:", 0},
      {"Q: 2>NUL", 15},
      {"nosuch arguments 2>NUL", 1041},
      {"cls", 0},
      {"exit", 0},
  };
  // The commands go straight to the command processor, with no page in between. EXPECT lets the
  // list run on after a mismatch, so one wrong step can make later ones fail too.
  for (const Step& step : steps) EXPECT_EQ(run_os2_command(step.command), step.rc) << step.command;
  // The second echo wrote to c:\out.txt in lower case and still reached the same file. The blank
  // before the > is not part of the text.
  EXPECT_EQ(read_file(c_.path() / "OUT.TXT"), "hello\r\nmore\r\n");  // OS/2 line ends
  EXPECT_EQ(read_file(c_.path() / "CMD.TXT"), "sub\r\n");
  // The quoted command was run without its quotes, and the redirection inside them took effect.
  EXPECT_EQ(read_file(c_.path() / "Q.TXT"), "q\r\n");
  EXPECT_TRUE(fs::is_directory(c_.path() / "VIACMD"));
  EXPECT_EQ(read_file(c_.path() / "B" / "SUB" / "O.TXT"), "hello\r\nmore\r\n");
  // The message went to the file named after 2>, with the text of error 2, the same number the
  // step returned.
  EXPECT_EQ(read_file(c_.path() / "TEMP" / "ERR.TXT"),
            "SYS0002: The system cannot find the file specified.\r\n");
  // xcopy ran before the original was renamed, so B has its own CONFIG.SYS, and deleting *.BAK
  // there removed only the file moved in later.
  EXPECT_TRUE(fs::exists(c_.path() / "B" / "CONFIG.SYS"));
  EXPECT_FALSE(fs::exists(c_.path() / "A"));
  std::string value;
  // The variable was set as FOO and is found as foo: names in the environment are looked up
  // without regard to case.
  EXPECT_TRUE(cp_env_get("foo", value));
  EXPECT_EQ(value, "bar");
  EXPECT_NE(read_file(c_.path() / "TEMP" / "DIR.TXT").find("CONFIG.SYS"), std::string::npos);
  std::string current;
  // A bare drive letter stands for that drive's own current directory, which is kept while another
  // drive is current.
  ASSERT_EQ(cp_full_path("C:", current), NO_ERROR);
  EXPECT_EQ(current, "C:\\TEMP");  // CD changed C:'s directory, D: became the current drive
  // The failed change to Q: must leave D: as the current drive.
  ASSERT_EQ(cp_full_path(".", current), NO_ERROR);
  EXPECT_EQ(current, "D:\\");
}

}  // namespace
}  // namespace pmsfx
