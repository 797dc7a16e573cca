// This program's cases start job threads: it ends once they have.
#include "testing/job_threads_at_exit.hpp"
