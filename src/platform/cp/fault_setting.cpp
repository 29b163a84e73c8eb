// Injected faults from a setting such as PMSFX_FAULT=write:3:ENOSPC: the third host write
// fails with "no space left on the device". Used to prove that an installation loses nothing
// when the disk fails at any one point. SIGKILL and SIGINT in place of the error end the
// process, or interrupt it, right before that operation instead.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/cp/cp.h"
#include "platform/cp/host_signals.h"

namespace pmsfx {
namespace {

struct OpName {
  const char* name;
  HostOp op;
};
constexpr OpName kOps[] = {{"create", HostOp::create}, {"open_read", HostOp::open_read},
                           {"write", HostOp::write},   {"read", HostOp::read},
                           {"mkdir", HostOp::mkdir},   {"rename", HostOp::rename},
                           {"remove", HostOp::remove}, {"set_info", HostOp::set_info}};

struct ErrorName {
  const char* name;
  int value;
};
constexpr ErrorName kErrors[] = {{"disk-full", ENOSPC}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES},
                                 {"EIO", EIO},          {"EROFS", EROFS},   {"EPERM", EPERM},
                                 {"EDQUOT", EDQUOT},    {"EMFILE", EMFILE}, {"ENOENT", ENOENT},
                                 {"EEXIST", EEXIST},    {"EBUSY", EBUSY}};
// Signals in place of an error: SIGKILL ends the process there, the others are taken by the
// program as a signal from outside would be.
constexpr ErrorName kSignals[] = {
    {"SIGKILL", SIGKILL}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

const char* op_name(HostOp op) {
  for (const OpName& o : kOps)
    if (o.op == op) return o.name;
  return "?";
}

bool parse_count(const std::string& text, unsigned long& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::strtoul(text.c_str(), nullptr, 10);
  return value > 0;
}

}  // namespace

bool cp_set_fault_setting(const std::string& setting, std::string& error) {
  error = "fault setting \"" + setting + "\" is not OP:N[+]:ERROR";
  std::size_t first = setting.find(':');
  std::size_t second = first == std::string::npos ? first : setting.find(':', first + 1);
  if (second == std::string::npos) return false;
  std::string op_text = setting.substr(0, first);
  std::string count_text = setting.substr(first + 1, second - first - 1);
  std::string error_text = setting.substr(second + 1);

  const OpName* op = nullptr;
  for (const OpName& o : kOps)
    if (op_text == o.name) op = &o;
  bool from_then_on = !count_text.empty() && count_text.back() == '+';
  if (from_then_on) count_text.pop_back();
  unsigned long nth = 0;
  int value = 0;
  for (const ErrorName& e : kErrors)
    if (error_text == e.name) value = e.value;
  unsigned long number = 0;
  if (!value && parse_count(error_text, number) && number < 4096) value = static_cast<int>(number);
  int signal_number = 0;
  for (const ErrorName& s : kSignals)
    if (error_text == s.name) signal_number = s.value;
  bool any = op_text == "any";
  if ((!op && !any) || !parse_count(count_text, nth) || (!value && !signal_number)) return false;
  error.clear();

  struct Fault {
    bool any;
    HostOp op;
    unsigned long nth;
    bool from_then_on;
    int value;
    int signal_number;
    std::atomic<unsigned long> seen{0};
  };
  auto fault = std::make_shared<Fault>();
  fault->any = any;
  fault->op = any ? HostOp::create : op->op;
  fault->signal_number = signal_number;
  fault->nth = nth;
  fault->from_then_on = from_then_on;
  fault->value = value;
  cp_set_fault_hook([fault](HostOp op, const std::string& host_path) {
    if (!fault->any && op != fault->op) return 0;
    unsigned long n = ++fault->seen;
    if (n < fault->nth || (n > fault->nth && !fault->from_then_on)) return 0;
    // One line per injected fault, so a test knows that the point was reached.
    std::fprintf(
        stderr, "pmsfx: injected fault: %s #%lu (%s) on %s\n", op_name(op), n,
        fault->signal_number ? strsignal(fault->signal_number) : std::strerror(fault->value),
        host_path.c_str());
    std::fflush(stderr);
    if (fault->signal_number) {
      // To the whole process, as a signal from outside arrives; the interrupt and the
      // termination signals let the operation go on once the program has taken them.
      raise_process_signal(fault->signal_number);
      return 0;
    }
    return fault->value;
  });
  return true;
}

}  // namespace pmsfx
