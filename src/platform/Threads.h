// Where the game may start threads. The desktop always may; a page is single-threaded (a
// browser gives threads only to a cross-origin isolated page, and ours is not served so).
// Every thread of the game starts through here, so the page runs the same work in line.
#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace denim {

bool ThreadsAvailable();

// `f` on a thread of its own (as std::async with launch::async: the future's destructor waits
// for it), or, without threads, run here and now and the future already ready, holding its
// result or its exception. Like std::async it may throw std::system_error when no thread can
// be had.
template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> RunAsync(F&& f) {
  using Result = std::invoke_result_t<std::decay_t<F>>;
  if (ThreadsAvailable()) return std::async(std::launch::async, std::forward<F>(f));
  std::packaged_task<Result()> task(std::forward<F>(f));
  std::future<Result> done = task.get_future();
  task();
  return done;
}

}  // namespace denim
