#include "install/temp_directory.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp/cp.h"

namespace pmsfx {

void enter_temp_directory() {
  // The emulated environment, the one pages see: TMP and TEMP as given to the installer,
  // else as CONFIG.SYS or a page set them.
  PCSZ value = nullptr;
  if (DosScanEnv("TMP", &value) != NO_ERROR && DosScanEnv("TEMP", &value) != NO_ERROR)
    value = nullptr;
  std::string chosen = value ? std::string(value) : expand_placeholders("%BOOTDRIVE%:\\");

  size_t length = chosen.size() < kPathCapacity - 1 ? chosen.size() : kPathCapacity - 1;
  std::memcpy(current_installation().temp_directory, chosen.data(), length);
  current_installation().temp_directory[length] = '\0';
  // A trailing backslash goes, except the one of a drive root such as C:\.
  if (length > 3 && current_installation().temp_directory[length - 1] == '\\')
    current_installation().temp_directory[--length] = '\0';
  for (size_t i = 0; i < length; ++i)
    current_installation().temp_directory[i] = static_cast<char>(
        std::toupper(static_cast<unsigned char>(current_installation().temp_directory[i])));

  // The first character picks the drive (A is 1); whatever it is, both results are ignored.
  DosSetDefaultDisk(
      static_cast<ULONG>(static_cast<unsigned char>(current_installation().temp_directory[0])) -
      0x40);
  DosSetCurrentDir(current_installation().temp_directory);
}

}  // namespace pmsfx
