#pragma once
// Window messages between threads and processes, timers and focus, by window handle.
// Every function may be called on any thread unless it says otherwise; windows themselves
// live on the UI thread (the thread that created the application object).
#include <functional>
#include <string>

#include "dui/core/win_types.h"
#include "dui/core/window_messages.h"

// Queues the message for the window's UI thread; messages posted to one window arrive in the
// order they were posted. False when the window does not exist.
bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Frees what a posted message's arguments point to when the message never reaches its window.
using MessageDrop = void (*)(WPARAM wParam, LPARAM lParam);
// A message whose arguments own memory (the poster allocates, the window's handler deletes).
// Whenever the handler does not get it, drop frees the arguments exactly once instead: at once
// when the window does not exist (false), or when the window goes or the UI thread's queue is
// torn down before delivery. A window of another process cannot take this process's memory:
// the message is not sent there and the call returns false.
bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, MessageDrop drop);
// How a worker hands a result to the UI thread: the task joins the window's messages in order
// and runs on the UI thread only if the window still exists then; otherwise it is destroyed
// without running, which frees its captures. False, with the task destroyed here, when the
// window does not exist or belongs to another process.
bool PostTask(HWND hWnd, std::function<void()> task);
// Runs the window's handler and returns its result: directly on the UI thread, otherwise
// waits until the UI thread has run it. 0 when the window does not exist or goes away first.
// A window found in another process gets the message there; its arguments travel as numbers.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
bool IsWindow(HWND hWnd);
// Ends every modal loop of the UI thread with the given code; a loop started later ends at once.
void PostQuitMessage(int exitCode);

// WM_TIMER with the id every elapse milliseconds until killed; the same id again restarts it.
// UI thread only. Returns the id, or 0 when the window does not exist.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND hWnd, UINT_PTR id);

// The first live top-level window created with this class name by this user, in this process
// or another one; null when there is none.
// Linux: probes each live process's window socket in turn, up to 2 s for one that hangs.
HWND FindWindow(const std::u16string& className);

// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is down: the high bit of the result,
// as the keyboard stood at the input being handled. UI thread only.
short GetKeyState(int virtualKey);

// UI thread only.
HWND GetForegroundWindow();
// The window holding the keyboard focus (its own surface or a widget inside it); null if none.
HWND GetFocus();
HWND SetFocus(HWND hWnd);

// Screen coordinates to the window's client coordinates (the skin's own coordinates). UI thread
// only; false when the window is not one of this process.
bool ScreenToClient(HWND hWnd, POINT* pt);

bool IsUiThread();
// Runs the task on the UI thread after the events already queued, whatever windows exist then;
// a task that touches a window or its controls goes through PostTask instead.
void RunOnUiThread(std::function<void()> task);
