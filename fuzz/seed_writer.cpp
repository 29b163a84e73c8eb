// Writes the seed inputs of a fuzz target into a folder: seed_writer TARGET FOLDER. Texts
// are written as they are; payload seeds are made with the payload writer around archives
// from the ACE encoder, so every seed can be made again from this file alone.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "payload/payload_writer.h"
#include "seed_archive.h"

namespace {

using namespace pmsfx;
using Seeds = std::vector<std::pair<std::string, std::string>>;

std::string archive(const fuzz_seeds::Files& files) { return fuzz_seeds::seed_archive(files); }

// The count includes the installer's own entry: 2 gives the names Installer and Package 1, 12 ends
// at Package 11. Each list holds one record, package number first, with a comma after every value,
// even an empty one.
PayloadHeader sample_header(int packages) {
  PayloadHeader h;
  h.app_name = "Sample";
  h.app_version = "1.0";
  h.installer_title = "Sample Installer";
  h.default_path = "C:\\APPS\\SAMPLE";
  h.folder_list = "1,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,,";
  h.config_set_list = "1,SAMPLEDIR,%INSTALLPATH%,2,";
  h.config_path_list = "1,LIBPATH,%INSTALLPATH%\\DLL,";
  h.ask_desktop = "yes";
  h.ask_config = "no";
  h.ask_overwrite = "(null)";
  h.package_count = packages;
  h.package_names.push_back("Installer");
  for (int i = 1; i < packages; ++i) h.package_names.push_back("Package " + std::to_string(i));
  return h;
}

Seeds payload_seeds() {
  std::string page = archive({{"page1.cmd", "say 'hello'\r\n"}});
  std::string files = archive({{"BIN\\A.EXE", "MZ program"}, {"README.TXT", "read me\r\n"}});
  Seeds seeds;
  // The ten bytes in front keep the payload from starting at offset 0, as behind a real executable
  // image.
  seeds.push_back(
      {"one_package.bin", "stub image" + payload_bytes(sample_header(2), {{1, page}, {2, files}})});
  std::vector<PayloadPackage> many;
  for (int i = 0; i < 12; ++i) many.push_back({1, page});
  seeds.push_back({"twelve.bin", payload_bytes(sample_header(12), many)});
  seeds.push_back({"header_only.bin", header_block(sample_header(1))});
  // The edges of an incomplete header: package counts just outside 1 to 20, and a value
  // with a line break.
  for (int count : {0, 21}) {
    PayloadHeader h = sample_header(2);
    // Only the count changes: both names and both packages stay, so the count alone puts the
    // header out of range.
    h.package_count = count;
    seeds.push_back(
        {"count_" + std::to_string(count) + ".bin", payload_bytes(h, {{1, page}, {2, files}})});
  }
  PayloadHeader broken = sample_header(2);
  // After the break the title continues in the form of a file line of the install log, as in
  // log_removal_seeds.
  broken.installer_title = "Sample\r\n<FileInst>,C:\\CONFIG.SYS";
  broken.app_version = "1.0\tbeta";  // a TAB is an ordinary character
  seeds.push_back({"line_break_in_title.bin", payload_bytes(broken, {{1, page}, {2, files}})});
  return seeds;
}

// The first seed has five parts: the file text, the line, SET and path lists, and the install
// path. Its SET list holds two records, SAMPLEDIR for package 1 with mode 1 and OTHER for package
// 2 with mode 2. The second stops after four parts, with records that break off early.
Seeds config_sys_seeds() {
  std::string config =
      "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048\r\nLIBPATH=.;C:\\OS2\\DLL;C:\\MMOS2\\DLL;\r\n"
      "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM\r\nSET SAMPLEDIR=C:\\OLD\r\nrem last line without end";
  // Built by length, since a string made from the literal "\0" would be empty.
  std::string nul(1, '\0');
  return {
      {"typical.txt", config + nul + "1,DEVICE=%INSTALLPATH%\\SAMPLE.SYS," + nul +
                          "1,SAMPLEDIR,%INSTALLPATH%,1,2,OTHER,x,2," + nul +
                          "1,LIBPATH,%INSTALLPATH%\\DLL,1,PATH,%BOOTDRIVE%:\\X," + nul +
                          "C:\\APPS\\SAMPLE"},
      {"short_records.txt",
       "SET A=1\nSET  A =2\n\n" + nul + "1," + nul + "1,A,,1" + nul + "3,PATH"},
      {"empty.txt", ""},
  };
}

// The parts are the folder, program, shadow and object lists. In the first seed the program and
// shadow are placed in <SAMPLE_FOLDER>, the id its folder record gives. The second has a record
// that breaks off early, an empty third part and the package numbers 19 and -1.
Seeds desktop_lists_seeds() {
  std::string nul(1, '\0');
  return {
      {"sample.txt",
       "1,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,," + nul +
           "1,Sample,%INSTALLPATH%\\BIN\\SAMPLE.EXE,,<SAMPLE_FOLDER>,<SAMPLE_PROGRAM>,," + nul +
           "1,Read me,%INSTALLPATH%\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>," + nul +
           "3,Notes,WPDataFile,<WP_DESKTOP>,<NOTES>,ICONPOS=10 10,"},
      {"short.txt", "1,Title,,<WP_DESKTOP>" + nul + "19,a,b" + nul + nul + "-1,x,y,z,,,"},
  };
}

// The <FileInst> paths are files the target creates before each removal. The first log has a
// <Start> without an <End>; the second closes both sections and then has one more file line
// outside them.
Seeds log_removal_seeds() {
  std::string nul(1, '\0');
  std::string head = "Sample" + nul + "1.0" + nul;
  return {
      {"aborted.txt", head + "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,C:\\APPS\r\n"
                             "<FileInst>,C:\\APPS\\A.EXE\r\n<FileInst>,C:\\APPS\\SUB\\C.DLL\r\n"},
      {"two_sections.txt",
       head + "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APPS\\A.EXE\r\n<End>\r\n"
              "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APPS\\B.TXT\n<End>\r\n"
              "<FileInst>,C:\\APPS\\SUB\\C.DLL\r\n"},
      {"no_version.txt", head + "[Sample]"},
  };
}

// In glob.txt the pattern matches with * taking XX and ? taking Y. Its NUL is added as a char,
// because inside the literal it would end the text.
Seeds response_seeds() {
  return {
      {"every_step.rsp",
       "# comment\nanswer \"Overwrite file *\" all\npress 101   # Next\npress \"&Next\"\n"
       "type 302 \"C:\\APPS\\\"\"X\"\"\"\nselect 0 \"Drive C:*\"\nselect 5 3\ncheck 202\n"
       "uncheck 203\nanswer \"?\" no\nanswer \"*\" ok\nanswer \"x\" yes\nanswer \"y\" cancel\n"
       "wait run\nclose\r\n"},
      {"glob.txt", std::string("a*b?c") + '\0' + "aXXbYc"},
      {"broken.rsp", "press\ntype 70000 \"x\nselect\"x\" 1\n"},
  };
}

// Double-quoted TOML strings process escapes, single-quoted ones keep backslashes. So
// control_characters.toml holds a backslash and an n, and its line value becomes two lines only
// when parsed.
Seeds product_seeds() {
  return {
      {"sample.toml",
       "[product]\nname = \"Sample\"\nversion = \"1.0\"\ntitle = \"Sample Installer\"\n"
       "default_path = 'C:\\APPS\\SAMPLE'\nask_desktop = true\nask_config = false\n"
       "pages = \"pages\"\n\n[[package]]\nname = \"Program files\"\nsource = \"files/program\"\n\n"
       "[[package]]\nname = \"Documentation\"\nsource = \"files/docs\"\n\n"
       "[[folder]]\npackage = 1\ntitle = \"Sample\"\nlocation = \"<WP_DESKTOP>\"\n"
       "id = \"<SAMPLE_FOLDER>\"\n\n[[program]]\npackage = 1\ntitle = \"Sample\"\n"
       "file = '%INSTALLPATH%\\BIN\\SAMPLE.EXE'\nlocation = \"<SAMPLE_FOLDER>\"\n\n"
       "[[shadow]]\npackage = 2\ntitle = \"Read me\"\ntarget = '%INSTALLPATH%\\README.TXT'\n"
       "location = \"<SAMPLE_FOLDER>\"\n\n[[object]]\npackage = 2\ntitle = \"Notes\"\n"
       "class = \"WPDataFile\"\nlocation = \"<WP_DESKTOP>\"\n\n[[set]]\npackage = 1\n"
       "name = \"SAMPLEDIR\"\nvalue = \"%INSTALLPATH%\"\nmode = 2\n\n[[path]]\npackage = 1\n"
       "name = \"LIBPATH\"\ndirectory = '%INSTALLPATH%\\DLL'\n\n[[line]]\npackage = 2\n"
       "line = 'DEVICE=%INSTALLPATH%\\SAMPLE.SYS'\n"},
      {"minimal.toml",
       "[product]\nname = \"X\"\ntitle = \"X\"\ndefault_path = 'C:\\X'\npages = \"p\"\n"},
      {"refused.toml",
       "[product]\nname = \"A-B\"\ntitle = \"T~\"\ndefault_path = 'X'\npages = 1\n[[line]]\n"
       "package = 40\nline = \"a,b\"\n"},
      {"control_characters.toml",
       "[product]\nname = \"A\\tB\"\ntitle = \"T\\r\\nX\"\ndefault_path = 'C:\\X'\npages = \"p\"\n"
       "[[line]]\npackage = 1\nline = \"REM\\nDEVICE=C:\\\\EVIL.SYS\"\n"},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_writer TARGET FOLDER\n");
    return 2;
  }
  // A std::string, so that == below compares text and not pointers.
  std::string target = argv[1];
  // A name outside this chain gives an empty list: nothing is written and the exit code is 0.
  Seeds seeds = target == "payload_fuzz"         ? payload_seeds()
                : target == "config_sys_fuzz"    ? config_sys_seeds()
                : target == "desktop_lists_fuzz" ? desktop_lists_seeds()
                : target == "log_removal_fuzz"   ? log_removal_seeds()
                : target == "response_fuzz"      ? response_seeds()
                : target == "product_fuzz"       ? product_seeds()
                                                 : Seeds();
  for (auto& [name, bytes] : seeds) {
    std::string path = std::string(argv[2]) + "/" + name;
    // Binary mode keeps CR LF pairs and lone LFs as they are. The folder must exist, as fopen does
    // not create it.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // A failed open skips the write, and the close is checked because buffered bytes may fail only
    // there. An empty seed passes, since 0 bytes written equals its size.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "seed_writer: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
