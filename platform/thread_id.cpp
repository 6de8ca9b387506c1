/*
 * Asks the kernel for the calling thread's id through the gettid system call.
 */
#include "platform/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

uint32_t CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }
