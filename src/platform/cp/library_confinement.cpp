// Confining a loaded shared library to the emulated machine by rewriting its imports.
//
// A shared library reaches the host only through the functions it imports: every call of
// another module goes through its global offset table, one slot per imported symbol. For the
// confined library each slot is pointed at a function of confined_calls.cpp, chosen by name.
// Only that library's calls change; the program's own calls and those of every other library
// (Cairo, fontconfig, the sanitizers' runtimes) keep their slots. An import that is neither
// replaced nor known to be harmless makes the confinement fail, so a new interpreter build
// that imports something unexamined is refused instead of trusted. A text of the library's
// read-only data (the name of an option that would open its memory to a program), or a few
// bytes of its code, can be replaced the same way, by writing to pages made writable for a
// moment.
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp/confined_calls.h"

using pmsfx::cp::confined_replacement;
using pmsfx::cp::harmless_import;

namespace {

struct Slot {
  const char* name;
  void** address;
};

struct Search {
  const char* file_part;
  bool found = false;
  std::vector<Slot> slots;
};

// Collects the imported symbols' slots of the first loaded object whose name contains
// file_part: the procedure linkage relocations and the data relocations that bind a symbol
// defined elsewhere.
int collect_slots(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, search->file_part)) return 0;
  search->found = true;
  const ElfW(Dyn)* dyn = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
      dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
  if (!dyn) return 1;
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  const ElfW(Rela) * tables[2] = {nullptr, nullptr};
  size_t sizes[2] = {0, 0};
  for (; dyn->d_tag != DT_NULL; ++dyn) {
    switch (dyn->d_tag) {
      case DT_SYMTAB:
        symbols = reinterpret_cast<const ElfW(Sym)*>(dyn->d_un.d_ptr);
        break;
      case DT_STRTAB:
        strings = reinterpret_cast<const char*>(dyn->d_un.d_ptr);
        break;
      case DT_JMPREL:
        tables[0] = reinterpret_cast<const ElfW(Rela)*>(dyn->d_un.d_ptr);
        break;
      case DT_PLTRELSZ:
        sizes[0] = dyn->d_un.d_val;
        break;
      case DT_RELA:
        tables[1] = reinterpret_cast<const ElfW(Rela)*>(dyn->d_un.d_ptr);
        break;
      case DT_RELASZ:
        sizes[1] = dyn->d_un.d_val;
        break;
    }
  }
  if (!symbols || !strings) return 1;
  for (int t = 0; t < 2; ++t) {
    for (size_t i = 0; tables[t] && i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
      const ElfW(Rela)& rel = tables[t][i];
      unsigned type = ELF64_R_TYPE(rel.r_info);
      unsigned index = ELF64_R_SYM(rel.r_info);
      if (index == 0 || symbols[index].st_shndx != SHN_UNDEF) continue;
      if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT && type != R_X86_64_64) {
        search->slots.push_back({strings + symbols[index].st_name, nullptr});  // unexamined
        continue;
      }
      search->slots.push_back({strings + symbols[index].st_name,
                               reinterpret_cast<void**>(info->dlpi_addr + rel.r_offset)});
    }
  }
  return 1;
}

// Writes a slot that may lie in memory made read-only after relocation.
bool write_slot(void** slot, void* value) {
  long page = sysconf(_SC_PAGESIZE);
  auto start = reinterpret_cast<uintptr_t>(slot) & ~static_cast<uintptr_t>(page - 1);
  auto end = (reinterpret_cast<uintptr_t>(slot + 1) + page - 1) & ~static_cast<uintptr_t>(page - 1);
  void* base = reinterpret_cast<void*>(start);
  if (mprotect(base, end - start, PROT_READ | PROT_WRITE) != 0) return false;
  *slot = value;
  return mprotect(base, end - start, PROT_READ) == 0;
}

struct TextSearch {
  const char* file_part;
  std::string_view text;
  bool found_library = false;
  std::vector<std::pair<char*, int>> hits;  // address, protection of its segment
};

// Finds the bytes in the read-only loaded segments of the first object named like file_part.
int find_text(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<TextSearch*>(data);
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, search->file_part)) return 0;
  search->found_library = true;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
    int protection = PROT_READ | ((segment.p_flags & PF_X) ? PROT_EXEC : 0);
    std::string_view memory(reinterpret_cast<char*>(info->dlpi_addr + segment.p_vaddr),
                            segment.p_memsz);
    for (size_t at = memory.find(search->text); at != std::string_view::npos;
         at = memory.find(search->text, at + 1))
      search->hits.emplace_back(const_cast<char*>(memory.data() + at), protection);
  }
  return 1;
}

bool write_text(char* at, std::string_view text, int protection) {
  long page = sysconf(_SC_PAGESIZE);
  auto start = reinterpret_cast<uintptr_t>(at) & ~static_cast<uintptr_t>(page - 1);
  size_t length = reinterpret_cast<uintptr_t>(at) + text.size() - start;
  void* base = reinterpret_cast<void*>(start);
  // The segment stays executable while it is written: other threads may run code in it.
  if (mprotect(base, length, protection | PROT_WRITE) != 0) return false;
  std::memcpy(at, text.data(), text.size());
  return mprotect(base, length, protection) == 0;
}

}  // namespace

namespace pmsfx {

bool cp_replace_library_bytes(const char* file_part, const std::string& what,
                              std::string_view bytes, std::string_view replacement,
                              std::string& error) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (bytes.size() != replacement.size()) {
    error = "replacement of another length for " + what;
    return false;
  }
  TextSearch search{file_part, bytes};
  dl_iterate_phdr(find_text, &search);
  if (!search.found_library) {
    error = std::string("no loaded library ") + file_part;
    return false;
  }
  if (search.hits.empty()) {
    TextSearch replaced{file_part, replacement};
    dl_iterate_phdr(find_text, &replaced);
    if (replaced.hits.size() == 1) return true;  // replaced before
  }
  if (search.hits.size() != 1) {
    error = std::string(file_part) + " holds " + what + " " + std::to_string(search.hits.size()) +
            " times, not once";
    return false;
  }
  if (!write_text(search.hits[0].first, replacement, search.hits[0].second)) {
    error = std::string("cannot change ") + what + " in " + file_part;
    return false;
  }
  return true;
}

bool cp_replace_library_text(const char* file_part, const char* text, const char* replacement,
                             std::string& error) {
  return cp_replace_library_bytes(
      file_part, std::string("\"") + text + "\"", std::string_view(text, std::strlen(text) + 1),
      std::string_view(replacement, std::strlen(replacement) + 1), error);
}

bool cp_confine_library(const char* file_part, LibraryHooks library_hooks, std::string& error) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  Search search{file_part};
  dl_iterate_phdr(collect_slots, &search);
  if (!search.found) {
    error = std::string("no loaded library ") + file_part;
    return false;
  }
  std::string unknown;
  for (const Slot& slot : search.slots)
    if (!slot.address || (!confined_replacement(slot.name) && !harmless_import(slot.name)))
      unknown += std::string(unknown.empty() ? "" : " ") + slot.name;
  if (!unknown.empty()) {
    error = std::string("unexamined imports of ") + file_part + ": " + unknown;
    return false;
  }
  cp::set_library_hooks(library_hooks);
  for (const Slot& slot : search.slots) {
    void* replacement = confined_replacement(slot.name);
    if (replacement && *slot.address != replacement && !write_slot(slot.address, replacement)) {
      error = std::string("cannot rewrite the imports of ") + file_part;
      return false;
    }
  }
  return true;
}

}  // namespace pmsfx
