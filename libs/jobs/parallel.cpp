/*
 * Passes the system's processor count through thread_count_from, turning 0 into 4.
 */
#include "jobs/parallel.hpp"

#include <thread>

namespace vx::jobs {

std::size_t hardware_thread_count() { return thread_count_from(std::thread::hardware_concurrency()); }

}  // namespace vx::jobs
