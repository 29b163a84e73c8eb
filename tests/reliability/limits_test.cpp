// The limits of the installer format and of the installer: each either works end to end
// (built by the builder, then installed on emulated drives) or is refused by the builder
// with its reason before any installer is written.
//
// The two heaviest cases run in full only with PMSFX_HEAVY_TESTS=1: the package of 100,000
// files (without it, 20,000 in the same layout) and the 3 GiB file, which needs 3 GiB of
// free disk and about two minutes (skipped without it).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "archive/archive_reader.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "installer_builder.h"
#include "reliability_support.h"
#include "script/page_buttons.h"
#include "support/fake_stub.h"

namespace pmsfx::test {
namespace {

// Only the exact value "1" turns the heavy cases on; "0", "yes" and an empty value leave them off.
// The null test comes first because a std::string must not be built from a null pointer.
bool heavy_tests() {
  const char* heavy = std::getenv("PMSFX_HEAVY_TESTS");
  return heavy && std::string(heavy) == "1";
}

// The path stands in single quotes, a TOML literal string, so its one backslash needs no TOML
// escape.
constexpr char kProductHead[] =
    "[product]\nname = \"Sample\"\nversion = \"1.0\"\ntitle = \"Sample Installer\"\n"
    "default_path = 'C:\\APP'\nask_overwrite = false\npages = \"pages\"\n";

// Sources are numbered from 1, so a test must fill the folders p1 to pN beside product.toml. The
// count leaves out the package of pages, which the built installer carries as package 0.
std::string package_records(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "[[package]]\nname = \"Package " + std::to_string(i) + "\"\nsource = \"p" +
            std::to_string(i) + "\"\n";
  return text;
}

// A file of size bytes that takes no room on disk.
void make_sparse_file(const fs::path& path, std::uint64_t size) {
  fs::create_directories(path.parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Growing an empty file with ftruncate leaves a hole that reads back as zeros. A failed
  // assertion leaves only this function, not the calling test.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// A test fills product_dir(), calls build() to get a real installer, then install() to unpack it
// onto the emulated drives, and compares the files, the log and the counters. All of it lies under
// program(), which the sandbox leaves out of its check for outside changes.
class Limits : public DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    write_file(product_dir() / "pages" / "page1.cmd", "return 0\r\n");
    write_fake_stub(stub());  // a program image without a payload
  }

  fs::path product_dir() const { return program() / "product"; }
  fs::path stub() const { return program() / "stub"; }
  fs::path installer() const { return program() / "setup"; }

  // Builds the installer from the description; the builder's reason when it refuses.
  bool build(const std::string& description, std::string& error) {
    write_file(product_dir() / "product.toml", description);
    build::BuildSettings settings;
    settings.product = product_dir() / "product.toml";
    settings.output = installer();
    settings.stub = stub();
    settings.level = CompressionLevel::fast;
    settings.quiet = true;
    build::BuildSummary summary;
    bool ok = build::build_installer(settings, summary, error);
    // Holds for one build per test: an installer left by an earlier successful build would make a
    // later refusal fail here.
    EXPECT_EQ(fs::exists(installer()), ok) << "an installer exists only after a build";
    EXPECT_FALSE(fs::exists(installer().string() + ".partial"));
    return ok;
  }

  // Installs every package of the built installer into install_path, as the run does.
  void install() {
    ASSERT_TRUE(open_payload_file(installer().c_str()));
    ASSERT_EQ(load_header(), 1);
    ASSERT_TRUE(install_log_open(current_installation().install_log_path));
    write_log_head(payload_header.app_name.c_str(), payload_header.app_version.c_str());
    set_path(current_installation().install_path, payload_header.default_path);
    // The result is ignored because the sandbox's SetUp has already created C:\APP; changing into
    // the directory is the real check.
    DosCreateDir(current_installation().install_path, nullptr);
    ASSERT_EQ(DosSetCurrentDir(current_installation().install_path), NO_ERROR);
    register_destination_handler();
    // Package 0 holds the pages, so the product's packages start at 1. With package_records(1) the
    // count is 2 and the loop runs once.
    for (int i = 1; i < payload_header.package_count; ++i) {
      locate_package(i);
      reset_engine();
      extract_package(nullptr);
      ASSERT_EQ(static_cast<int>(installer_engine().control().status()), 0) << "package " << i;
    }
    // The log is closed before the tests read it back through logged_files().
    install_log_close();
    EXPECT_EQ(messages_.texts(), std::vector<std::string>());
    EXPECT_EQ(current_installation().state, 1) << "the run did not fail";
  }
};

TEST_F(Limits, ManySmallFiles) {  // 100,000 with PMSFX_HEAVY_TESTS=1
  const int kFolders = heavy_tests() ? 1000 : 200, kPerFolder = 100;
  for (int f = 0; f < kFolders; ++f) {
    fs::path folder = product_dir() / "p1" / ("D" + std::to_string(f));
    fs::create_directories(folder);
    for (int i = 0; i < kPerFolder; ++i)
      std::ofstream(folder / ("F" + std::to_string(i) + ".TXT"), std::ios::binary) << f << ":" << i;
  }
  std::string error;
  ASSERT_TRUE(build(kProductHead + package_records(1), error)) << error;
  install();
  // Folders count as entries too: 200 folders of 100 files give 200 * 101 = 20,200 done, while the
  // log lists only the 20,000 files.
  EXPECT_EQ(payload_file.files_done, kFolders * (kPerFolder + 1));
  EXPECT_EQ(logged_files().size(), static_cast<std::size_t>(kFolders * kPerFolder));
  EXPECT_EQ(read_file(drive_c() / "APP" / "D0" / "F0.TXT"), "0:0");
  // D199 is the last folder of the short run and also exists in the full one, so these checks suit
  // both.
  EXPECT_EQ(read_file(drive_c() / "APP" / "D199" / "F99.TXT"), "199:99");
  EXPECT_EQ(read_file(drive_c() / "APP" / "D121" / "F57.TXT"), "121:57");
}

TEST_F(Limits, ThreeGibFile) {
  if (!heavy_tests()) GTEST_SKIP() << "set PMSFX_HEAVY_TESTS=1 to build and install a 3 GiB file";
  // 3,221,225,472 bytes is above the signed 32-bit maximum of 2,147,483,647 but still fits an
  // unsigned field, so a signed size anywhere on the way would turn negative.
  constexpr std::uint64_t kSize = 3ull << 30;
  make_sparse_file(product_dir() / "p1" / "BIG.DAT", kSize);
  std::string error;
  ASSERT_TRUE(build(kProductHead + package_records(1), error)) << error;

  // The archive records the full size in its 32-bit field.
  ASSERT_TRUE(open_payload_file(installer().c_str()));
  ASSERT_EQ(load_header(), 1);
  locate_package(1);
  StdioSource source(payload_file.stream);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, payload_file.archive_offset,
              static_cast<std::uint64_t>(payload_file.archive_size));
  ASSERT_TRUE(reader.locate());
  bool found = false;
  while (reader.read_header(true)) {
    if (reader.header().type != ace::kTypeFile) continue;
    EXPECT_EQ(reader.header().file.original_size, kSize);
    found = true;
  }
  // Without this, an archive with no file entry would pass, as the loop would have compared
  // nothing.
  EXPECT_TRUE(found);
  // install() opens the installer again by itself, so this one is closed first.
  close_payload_file();

  install();
  EXPECT_EQ(fs::file_size(drive_c() / "APP" / "BIG.DAT"), kSize);
}

struct Refusal {
  const char* label;
  // Puts the offending files into the product folder before the build.
  std::function<void(const fs::path& product)> make;
  std::string description;
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.label; }

const Refusal kRefusals[] = {
    {"file_of_4_gib",
     [](const fs::path& p) { make_sparse_file(p / "p1" / "HUGE.DAT", 4ull << 30); },
     kProductHead + package_records(1), "HUGE.DAT: larger than 4 GiB - 1"},
    {"name_of_260_characters",
     [](const fs::path& p) { write_file(p / "p1" / "D" / std::string(251, 'n'), "x"); },
     kProductHead + package_records(1), "makes a path of 260"},
    {"21_packages",
     [](const fs::path& p) {
       // Every source folder exists, so a missing one cannot be the cause of the refusal.
       for (int i = 1; i <= 20; ++i) write_file(p / ("p" + std::to_string(i)) / "A.TXT", "a");
     },
     kProductHead + package_records(20), "21 packages"},
};

class LimitRefusals : public Limits, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LimitRefusals, BuilderSaysWhyAndWritesNothing) {
  GetParam().make(product_dir());
  std::string error;
  EXPECT_FALSE(build(GetParam().description, error));
  // The reason is only a part of the builder's message, so the wording around it may change.
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Format, LimitRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Limits, NameOf259Characters) {
  // C:\APP\D\nnn...: 6 + 1 + 2 + 250 = 259 characters.
  std::string name(250, 'n');
  write_file(product_dir() / "p1" / "D" / name, "longest");
  std::string error;
  ASSERT_TRUE(build(kProductHead + package_records(1), error)) << error;
  install();
  std::string path = "C:\\APP\\D\\" + name;
  // Guards the arithmetic above: a changed folder or default path would otherwise quietly test
  // another length.
  ASSERT_EQ(path.size(), 259u);
  EXPECT_EQ(logged_files(), std::vector<std::string>{path});
  EXPECT_EQ(read_file(drive_c() / "APP" / "D" / name), "longest");
}

TEST_F(Limits, TwentyPackages) {
  // All packages install into the same C:\APP, so each file needs its own name or a later package
  // would replace it.
  for (int i = 1; i <= 19; ++i)
    write_file(product_dir() / ("p" + std::to_string(i)) / ("F" + std::to_string(i) + ".TXT"),
               "package " + std::to_string(i));
  std::string error;
  ASSERT_TRUE(build(kProductHead + package_records(19), error)) << error;
  install();
  EXPECT_EQ(payload_header.package_count, 20);
  EXPECT_EQ(logged_files().size(), 19u);
  for (int i = 1; i <= 19; ++i)
    EXPECT_EQ(read_file(drive_c() / "APP" / ("F" + std::to_string(i) + ".TXT")),
              "package " + std::to_string(i));
}

TEST(PageButtonLimits, TwentyBindingsThenNoMore) {
  clear_page_buttons();
  for (int i = 1; i <= 21; ++i)
    bind_page_button(100 + i, ("page" + std::to_string(i) + ".cmd").c_str());
  // Bindings count from 1 and slots from 0: slot 0 holds id 101 with page1.cmd, slot 19 holds id
  // 120 with page20.cmd.
  for (int i = 0; i < kPageButtonCount; ++i) {
    EXPECT_EQ(page_buttons[i].id, 101 + i);
    EXPECT_EQ(std::string(page_buttons[i].page), "page" + std::to_string(i + 1) + ".cmd");
  }
  for (const PageButton& b : page_buttons) EXPECT_NE(b.id, 121) << "the 21st binding is dropped";
  clear_page_buttons();
  // The table was just cleared, so this binding lands in slot 0. The 80-character name is cut to
  // the capacity less one, which leaves room for the terminating zero.
  bind_page_button(7, std::string(80, 'p').c_str());
  EXPECT_EQ(std::string(page_buttons[0].page), std::string(kPageNameCapacity - 1, 'p'));
  // The table is global, so it is left empty for whichever test runs next.
  clear_page_buttons();
}

}  // namespace
}  // namespace pmsfx::test
