/*
 * Checks how a package's section is found in a payload file and how its text, file count and
 * archive size up to a "~", is read. Most tests write a file, call locate_package and compare the
 * shared payload_file, whose stream must then stand at the archive's first byte. find_section is
 * the quieter form that reports a missing section as false, where locate_package ends the process
 * with code 2. The last tests use this program's own ELF image to show where the search begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/marker_search.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "payload_test_util.h"

namespace pmsfx {
namespace {

std::string section_marker() { return decode_marker_string(kSectionMarkerEncoded); }

class LocatePackageTest : public test::PayloadFileTest {
 protected:
  // A payload of count packages; package i has i + 1 files and an archive of "ARCi" repeated.
  void open_packages(int count) {
    // File count, archive length and archive text all depend on the index, so a mix-up of two
    // sections cannot pass. Package 2, for example, has 3 files and the archive "ARC2ARC2ARC2".
    PayloadHeader header;
    header.package_count = count;
    archives_.clear();
    for (int i = 0; i < count; ++i) {
      header.package_names.push_back("p" + std::to_string(i));
      std::string archive;
      for (int k = 0; k <= i; ++k) archive += "ARC" + std::to_string(i);
      archives_.push_back(archive);
    }
    std::vector<PayloadPackage> packages;
    for (int i = 0; i < count; ++i)
      packages.push_back({static_cast<std::uint32_t>(i + 1), archives_[i]});
    open(std::string(777, '\xcc') + payload_bytes(header, packages));
  }
  // Reads from where the stream stands without seeking, so it also proves that locate_package left
  // the stream at the archive. Call it before anything else moves the stream.
  std::string read_archive() {
    std::string bytes(static_cast<std::size_t>(payload_file.archive_size), '\0');
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), payload_file.stream), bytes.size());
    return bytes;
  }
  std::vector<std::string> archives_;
};

TEST_F(LocatePackageTest, EachOfTwelveSectionsIsFoundItselfThoughOneIsAPrefixOfTenAndEleven) {
  open_packages(12);
  // The order jumps back and forth in the file, so a search must not depend on where the previous
  // one stopped. The 5 planted in files_done shows that each call resets the progress count.
  for (int i : {1, 0, 11, 10, 2}) {
    payload_file.files_done = 5;
    ASSERT_EQ(locate_package(i), 1);
    EXPECT_EQ(payload_file.package_file_count, i + 1);
    EXPECT_EQ(payload_file.files_done, 0);
    EXPECT_EQ(read_archive(), archives_[static_cast<std::size_t>(i)]) << "package " << i;
  }
}

// Without the blank between index and file count, section 1 with 57 files reads "...157-"
// and would be taken for section 15.
TEST_F(LocatePackageTest, FileCountDigitsNeverExtendTheIndex) {
  PayloadHeader header;
  header.package_count = 16;
  header.package_names.assign(16, "p");
  std::vector<std::string> archives(16, "x");
  std::vector<PayloadPackage> packages;
  // Package 1 gets the 57 files that could be misread. Taken for section 15, its text would leave
  // "7-" and give 7 files and the archive "x", not 9 and "fifteen".
  for (int i = 0; i < 16; ++i) packages.push_back({i == 1 ? 57u : (i == 5 ? 0u : 9u), archives[i]});
  archives[15] = "fifteen";
  packages[15].archive = archives[15];
  open(payload_bytes(header, packages));
  locate_package(15);
  EXPECT_EQ(payload_file.package_file_count, 9);
  EXPECT_EQ(read_archive(), "fifteen");
}

TEST_F(LocatePackageTest, SectionText57Dash1048576) {
  std::string archive(1048576, 'z');
  std::string prefix = "stub" + section_marker() + "0";
  open(prefix + "57-1048576~" + archive);
  ASSERT_EQ(locate_package(0), 1);
  EXPECT_EQ(payload_file.package_file_count, 57);
  EXPECT_EQ(payload_file.archive_size, 1048576);
  // The text "57-1048576~" is 11 bytes long, so the archive starts right behind the "~".
  EXPECT_EQ(payload_file.archive_offset, static_cast<std::int64_t>(prefix.size() + 11));
  EXPECT_EQ(std::ftell(payload_file.stream), payload_file.archive_offset);
}

TEST_F(LocatePackageTest, ExtraValuesBeforeTheTildeAreIgnored) {
  open(section_marker() + "3" + "4-10-abc-def~DATA");
  locate_package(3);
  EXPECT_EQ(payload_file.package_file_count, 4);
  EXPECT_EQ(payload_file.archive_size, 10);
  // The 1 is the index digit and the 13 is the length of "4-10-abc-def~", ignored values included.
  // The size of 10 comes from the text alone, as just 4 bytes follow.
  EXPECT_EQ(payload_file.archive_offset, static_cast<std::int64_t>(kSectionMarkerLength + 1 + 13));
}

TEST_F(LocatePackageTest, MissingSectionExitsWith2) {
  open_packages(3);
  // Three packages have the indexes 0 to 2, so 3 is the first one absent.
  EXPECT_EXIT(locate_package(3), ::testing::ExitedWithCode(2),
              ": Could not find ACE header in executable.\n");
}

TEST_F(LocatePackageTest, TildeBeyondTheSectionTextIsAMissingSection) {
  // "~" as the 100th byte is inside, as the 101st outside.
  std::string inside = "1-" + std::string(97, '9') + "~";
  ASSERT_EQ(inside.size(), kSectionTextLimit);
  open(section_marker() + "0" + inside + "data");
  // Just the result is checked, because 97 nines fit no 64-bit archive size.
  EXPECT_EQ(locate_package(0), 1);
  close_payload_file();
  // One more digit makes 100 bytes before the "~". The marker is there, yet the outcome is the
  // same exit as for an absent section.
  open(section_marker() + "0" + "1-" + std::string(98, '9') + "~data");
  EXPECT_EXIT(locate_package(0), ::testing::ExitedWithCode(2),
              ": Could not find ACE header in executable.\n");
}

TEST(FindSection, ASectionEndingAtTheFileEndIsFound) {
  std::string bytes = section_marker() + "2" + "1-0~";
  test::TempFile file(bytes);
  std::FILE* stream = std::fopen(file.path().c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  PackageSection section;
  ASSERT_TRUE(find_section(stream, 2, section));
  EXPECT_EQ(section.file_count, 1);
  EXPECT_EQ(section.archive_size, 0);
  // An empty archive at the very end has its offset equal to the file size, which must not count
  // as out of bounds.
  EXPECT_EQ(section.archive_offset, static_cast<std::int64_t>(bytes.size()));
  EXPECT_FALSE(find_section(stream, 1, section));
  std::fclose(stream);
}

// This test program's own file: an ELF image like the stub's.
std::string own_image() {
  // On Linux this link leads to the running executable, whatever its path or the current
  // directory.
  std::FILE* in = std::fopen("/proc/self/exe", "rb");
  EXPECT_NE(in, nullptr);
  std::string bytes;
  if (!in) return bytes;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
  std::fclose(in);
  return bytes;
}

TEST(ExecutableImageEnd, IsWhereThePayloadBehindAnImageBegins) {
  const std::string image = own_image();
  // Stops here if own_image could not read the file and returned an empty string.
  ASSERT_GT(image.size(), 64u);
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t end;
  };
  // A payload behind the image must not move the end. An image cut in half gives 0, just like a
  // file without one.
  const std::vector<Case> cases = {
      {"the image alone", image, static_cast<std::int64_t>(image.size())},
      {"the image and a payload", image + section_marker() + "0" + "1-0~",
       static_cast<std::int64_t>(image.size())},
      {"no image", std::string(4096, 'x') + section_marker(), 0},
      {"an image cut short", image.substr(0, image.size() / 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFile file(c.bytes);
    std::FILE* stream = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(executable_image_end(stream), c.end);
    std::fclose(stream);
  }
}

// The searches start where the stub's image ends: marker bytes inside the image (the stub
// never holds them, but an image might by chance) are not taken for the payload's.
TEST_F(LocatePackageTest, MarkersInsideTheImageAreNotSearched) {
  std::string image = own_image();
  const std::string decoy = section_marker() + "0" + "3-4~DCOY";
  // The decoy replaces as many bytes as it has itself, so the image keeps its length and the
  // payload still begins at its end.
  image.replace(image.size() / 2, decoy.size(), decoy);
  PayloadHeader header;
  header.package_count = 1;
  header.package_names = {"p0"};
  open(image + payload_bytes(header, {{7u, "REAL"}}));
  ASSERT_EQ(locate_package(0), 1);
  // The decoy would give 3 files and "DCOY". Both archives are 4 bytes long, so the count and the
  // content tell them apart, not the size.
  EXPECT_EQ(payload_file.package_file_count, 7);
  EXPECT_EQ(read_archive(), "REAL");
}

}  // namespace
}  // namespace pmsfx
