// Work items made on several threads and taken up in their order: the builder encodes
// packages side by side and writes each into the installer as soon as it and every package
// before it are done, so the installer's bytes do not depend on the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace pmsfx::build {

// Runs produce(i) for i = 0..count-1 on up to `jobs` threads (on the calling thread alone
// when jobs is 1), starting the indices in order, and consume(i) on the calling thread in
// index order once produce(i) has finished. When produce or consume returns false, no
// further index is started, the ones in flight finish, and run_ordered returns false;
// consume is called for no index after the first that failed.
bool run_ordered(std::size_t count, unsigned jobs, const std::function<bool(std::size_t)>& produce,
                 const std::function<bool(std::size_t)>& consume);

}  // namespace pmsfx::build
