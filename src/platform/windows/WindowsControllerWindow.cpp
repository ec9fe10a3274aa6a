// The controller window in plain Win32: a line of text and two buttons, and a message loop that a
// stop request ends as surely as the close box does.
#include <windows.h>

#include <mutex>
#include <thread>

#include "platform/Platform.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsStopEvent.h"

namespace orvela::platform {

namespace {

using windows::Wide;

constexpr wchar_t kWindowClass[] = L"OrvelaVintoControllerWindow";
constexpr int kOpenButton = 101;
constexpr int kQuitButton = 102;

LRESULT CALLBACK ControllerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kOpenButton) {
        const auto* spec = reinterpret_cast<const ControllerWindowSpec*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (spec && spec->onOpen) spec->onOpen();
        return 0;
      }
      if (LOWORD(wParam) == kQuitButton) {
        DestroyWindow(window);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance, HICON icon) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ControllerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  windowClass.hIcon = icon;
  windowClass.hIconSm = icon;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND AddChild(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, int x, int y, int w, int h,
              int id) {
  HWND child = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return child;
}

// A button underlines the letter after an "&"; doubled, it shows as itself, as the label means.
std::wstring ButtonText(const std::string& label) {
  std::wstring text;
  for (wchar_t c : Wide(label)) {
    if (c == L'&') text += L'&';
    text += c;
  }
  return text;
}

}  // namespace

bool RunControllerWindowLoop(const ControllerWindowSpec& spec) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HICON icon = spec.iconPath.empty()
                   ? nullptr
                   : static_cast<HICON>(LoadImageW(nullptr, Wide(spec.iconPath).c_str(), IMAGE_ICON, 0, 0,
                                                   LR_LOADFROMFILE | LR_DEFAULTSIZE));
  if (!RegisterWindowClass(instance, icon)) return false;
  RECT frame = {0, 0, spec.width, spec.height};
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&frame, kStyle, FALSE);
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kWindowClass, Wide(spec.caption).c_str(), kStyle, spec.left,
                                spec.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return false;  // no window station or desktop: the caller serves headless
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&spec));

  AddChild(window, L"STATIC", Wide(spec.text), SS_LEFT | SS_NOPREFIX, 18, 16, 430, 68, 0);
  HWND open = AddChild(window, L"BUTTON", ButtonText(spec.openLabel), BS_DEFPUSHBUTTON | WS_TABSTOP, 18, 98, 210, 36,
                       kOpenButton);
  AddChild(window, L"BUTTON", ButtonText(spec.quitLabel), BS_PUSHBUTTON | WS_TABSTOP, 244, 98, 200, 36, kQuitButton);

  EndWindowLoopOnStop();
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetFocus(open);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (IsWindow(window)) DestroyWindow(window);  // ended by a stop request, not by the user
  return true;
}

// Any message loop on the calling thread ends with WM_QUIT: ours above, or the web-view library's,
// which runs on the same thread. The stop event is left set for WaitForStopSignal.
void EndWindowLoopOnStop() {
  static std::once_flag once;
  std::call_once(once, [] {
    HANDLE stop = windows::StopEvent();
    if (!stop) return;
    DWORD loopThread = GetCurrentThreadId();
    std::thread([stop, loopThread] {
      WaitForSingleObject(stop, INFINITE);
      PostThreadMessageW(loopThread, WM_QUIT, 0, 0);
    }).detach();
  });
}

}  // namespace orvela::platform
