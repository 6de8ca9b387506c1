#pragma once
// Small helpers for tests that talk to servers on 127.0.0.1.

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int ClosedPort();
