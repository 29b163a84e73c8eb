// Extended attributes through DosSetPathInfo (FIL_QUERYEASIZE) and DosQueryPathInfo
// (FIL_QUERYEASFROMLIST): lists of several entries, removal, long values and the errors.
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "cp_fixture.h"

namespace pmsfx::testing {
namespace {

using Values = std::map<std::string, std::string>;

// A FEA2LIST of names and values, each entry at a 4-byte boundary.
std::vector<unsigned char> fea_list(const std::vector<std::pair<std::string, std::string>>& eas) {
  // The list begins with nothing but room for cbList, which is filled in last, when the total size
  // is known.
  std::vector<unsigned char> list(sizeof(ULONG));
  size_t last = 0;
  for (const auto& [name, value] : eas) {
    // Rounds the end of the list up to the next multiple of 4: an end at 21 gives 24, an end at 24
    // stays. The resize below fills the gap with zeros.
    size_t at = (list.size() + 3) & ~size_t{3};
    // An entry is the fixed header, the name with its NUL, then the value without a terminator.
    // The resize may move the buffer, so the entry pointer is taken only after it and the previous
    // entry is remembered as an offset.
    list.resize(at + offsetof(FEA2, szName) + name.size() + 1 + value.size());
    auto* fea = reinterpret_cast<FEA2*>(list.data() + at);
    fea->oNextEntryOffset = 0;
    fea->fEA = 0;
    fea->cbName = static_cast<BYTE>(name.size());
    fea->cbValue = static_cast<USHORT>(value.size());
    std::memcpy(fea->szName, name.c_str(), name.size() + 1);
    std::memcpy(fea->szName + name.size() + 1, value.data(), value.size());
    // Offsets count from the entry that holds them, not from the list's start. The first entry
    // lies behind cbList, so 0 in last can only mean that there is no previous entry. The final
    // entry keeps its 0, which ends the chain.
    if (last) reinterpret_cast<FEA2*>(list.data() + last)->oNextEntryOffset = ULONG(at - last);
    last = at;
  }
  reinterpret_cast<FEA2LIST*>(list.data())->cbList = static_cast<ULONG>(list.size());
  return list;
}

APIRET put(const char* path, const std::vector<std::pair<std::string, std::string>>& eas) {
  std::vector<unsigned char> list = fea_list(eas);
  // The request only points into the local vector, which must therefore live until the call
  // returns.
  EAOP2 op{nullptr, reinterpret_cast<FEA2LIST*>(list.data()), 0};
  return DosSetPathInfo(path, FIL_QUERYEASIZE, &op, sizeof op, 0);
}

// Reads the named attributes into values (name as returned -> value).
APIRET get(const char* path, const std::vector<std::string>& names, Values& values,
           ULONG room = 70000) {
  std::vector<unsigned char> geas(sizeof(ULONG));
  size_t last = 0;
  for (const std::string& name : names) {
    size_t at = (geas.size() + 3) & ~size_t{3};
    geas.resize(at + offsetof(GEA2, szName) + name.size() + 1);
    auto* gea = reinterpret_cast<GEA2*>(geas.data() + at);
    gea->oNextEntryOffset = 0;
    gea->cbName = static_cast<BYTE>(name.size());
    std::memcpy(gea->szName, name.c_str(), name.size() + 1);
    // Linked as in fea_list: relative offsets, with 0 in the last entry.
    if (last) reinterpret_cast<GEA2*>(geas.data() + last)->oNextEntryOffset = ULONG(at - last);
    last = at;
  }
  reinterpret_cast<GEA2LIST*>(geas.data())->cbList = static_cast<ULONG>(geas.size());
  std::vector<unsigned char> feas(room);
  // On input cbList tells how large the result buffer is; a caller passes a small room to provoke
  // the overflow error.
  reinterpret_cast<FEA2LIST*>(feas.data())->cbList = room;
  EAOP2 op{reinterpret_cast<GEA2LIST*>(geas.data()), reinterpret_cast<FEA2LIST*>(feas.data()), 0};
  APIRET rc = DosQueryPathInfo(path, FIL_QUERYEASFROMLIST, &op, sizeof op);
  if (rc != NO_ERROR) return rc;
  size_t at = sizeof(ULONG);
  for (;;) {
    const auto* fea = reinterpret_cast<const FEA2*>(feas.data() + at);
    // The value starts after the name's NUL. Its length comes from cbValue, because it has no
    // terminator of its own and may hold zero bytes.
    values[fea->szName] = std::string(fea->szName + fea->cbName + 1, fea->cbValue);
    if (!fea->oNextEntryOffset) break;
    at += fea->oNextEntryOffset;
  }
  return NO_ERROR;
}

using ExtendedAttributeTest = CpTest;

TEST_F(ExtendedAttributeTest, SeveralAttributesRoundTripAndGo) {
  make_file('C', "App/Prog.exe");
  std::string icon(3000, '\x7f');  // longer than any attribute the stand-in keeps itself
  ASSERT_EQ(
      put("C:\\APP\\PROG.EXE", {{".type", std::string("\xfd\xff\x03\x00EXE", 7)}, {".ICON", icon}}),
      NO_ERROR);
  Values v;
  // Names match without regard to case and come back in upper case. One that was never set is no
  // error: it comes back with an empty value.
  ASSERT_EQ(get("c:\\app\\prog.exe", {".TYPE", ".icon", ".LONGNAME"}, v), NO_ERROR);
  EXPECT_EQ(v, (Values{{".TYPE", std::string("\xfd\xff\x03\x00EXE", 7)},
                       {".ICON", icon},
                       {".LONGNAME", ""}}));

  // An empty value removes the attribute, and removing one that does not exist succeeds too.
  ASSERT_EQ(put("C:\\APP\\PROG.EXE", {{".ICON", ""}, {".NEVER", ""}}), NO_ERROR);
  v.clear();
  ASSERT_EQ(get("C:\\APP\\PROG.EXE", {".ICON", ".TYPE"}, v), NO_ERROR);
  EXPECT_EQ(v[".ICON"], "");
  EXPECT_EQ(v[".TYPE"].size(), 7u);
  // Folders carry them too; the file's own attributes are unchanged.
  make_dir('C', "App/Data");
  EXPECT_EQ(put("C:\\APP\\DATA", {{"NOTE", "x"}}), NO_ERROR);
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo("C:\\APP\\PROG.EXE", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_EQ(fs.attrFile, ULONG{FILE_ARCHIVED});
}

TEST_F(ExtendedAttributeTest, Errors) {
  make_file('C', "RO.TXT");
  ::chmod(host('C', "RO.TXT").c_str(), 0444);
  make_file('C', "F.TXT");
  // Stored first so that the overflow case below has a value of 200 bytes to read.
  ASSERT_EQ(put("C:\\F.TXT", {{"BIG", std::string(200, 'b')}}), NO_ERROR);
  Values v;
  EXPECT_EQ(put("C:\\RO.TXT", {{"A", "b"}}), ULONG{ERROR_ACCESS_DENIED});
  // A missing file, a missing folder and an unmapped drive each have their own error.
  EXPECT_EQ(put("C:\\NONE.TXT", {{"A", "b"}}), ULONG{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(put("C:\\NO\\F.TXT", {{"A", "b"}}), ULONG{ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(put("Q:\\F.TXT", {{"A", "b"}}), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(put("C:\\F.TXT", {{"A*B", "b"}}), ULONG{ERROR_INVALID_EA_NAME});
  EXPECT_EQ(get("C:\\F.TXT", {""}, v), ULONG{ERROR_INVALID_EA_NAME});
  // A result buffer of 64 bytes cannot hold the 200-byte value.
  EXPECT_EQ(get("C:\\F.TXT", {"BIG"}, v, 64), ULONG{ERROR_BUFFER_OVERFLOW});
  EXPECT_EQ(get("C:\\NONE.TXT", {"BIG"}, v), ULONG{ERROR_FILE_NOT_FOUND});
  EAOP2 empty{nullptr, nullptr, 0};
  EXPECT_EQ(DosSetPathInfo("C:\\F.TXT", FIL_QUERYEASIZE, &empty, sizeof empty, 0),
            ULONG{ERROR_INVALID_PARAMETER});
}

}  // namespace
}  // namespace pmsfx::testing
