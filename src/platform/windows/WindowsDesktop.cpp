// The folder dialog (the shell's own, in folder mode) and notifications (a balloon from a tray icon
// that stays for the notification's time and is then removed).
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/Desktop.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

namespace {

using windows::Narrow;
using windows::Wide;

// COM for the calling thread, for as long as the object lives.
class ComApartment {
 public:
  ComApartment() : ready_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (ready_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool Ready() const { return ready_; }

 private:
  bool ready_;
};

template <typename Interface>
struct ComRelease {
  void operator()(Interface* object) const {
    if (object) object->Release();
  }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComRelease<Interface>>;

struct CoTaskFree {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

void OpenAt(IFileOpenDialog& dialog, const std::string& startFolder) {
  if (startFolder.empty()) return;
  IShellItem* raw = nullptr;
  if (FAILED(SHCreateItemFromParsingName(Wide(startFolder).c_str(), nullptr, IID_PPV_ARGS(&raw)))) return;
  ComPtr<IShellItem> folder(raw);
  dialog.SetFolder(folder.get());
}

std::optional<std::string> ChosenFolder(IFileOpenDialog& dialog) {
  IShellItem* raw = nullptr;
  if (FAILED(dialog.GetResult(&raw))) return std::nullopt;
  ComPtr<IShellItem> item(raw);
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::unique_ptr<wchar_t, CoTaskFree> owned(path);
  return Narrow(owned.get());
}

constexpr UINT kNotificationIcon = 1;

// A hidden window to own the tray icon, on the thread that shows it.
HWND MessageWindow() {
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void CopyInto(wchar_t* target, size_t capacity, const std::string& text) {
  std::wstring wide = Wide(text);
  wcsncpy_s(target, capacity, wide.c_str(), _TRUNCATE);
}

// Shows the balloon, keeps it for showMs and removes it; shown says at once whether it appeared.
void ShowBalloon(DesktopNotification notification, std::promise<bool> shown) {
  HWND owner = MessageWindow();
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = kNotificationIcon;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  data.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION));
  data.dwInfoFlags = NIIF_INFO;
  CopyInto(data.szTip, std::size(data.szTip), notification.appName);
  CopyInto(data.szInfoTitle, std::size(data.szInfoTitle), notification.title);
  CopyInto(data.szInfo, std::size(data.szInfo), notification.body);
  bool added = owner != nullptr && Shell_NotifyIconW(NIM_ADD, &data);
  shown.set_value(added);
  if (added) {
    Sleep(static_cast<DWORD>(notification.showMs));
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (owner) DestroyWindow(owner);
}

}  // namespace

// The dialog waits for the user, who is sitting at it: there is no hung helper to time out here.
std::optional<std::string> PickFolder(const std::string& title, const std::string& startFolder, int /*timeoutMs*/) {
  ComApartment com;
  if (!com.Ready()) return std::nullopt;
  IFileOpenDialog* raw = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw))))
    return std::nullopt;
  ComPtr<IFileOpenDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Wide(title).c_str());
  OpenAt(*dialog, startFolder);
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;  // cancelled or closed
  return ChosenFolder(*dialog);
}

bool ShowNotification(const DesktopNotification& notification, int timeoutMs) {
  std::promise<bool> shown;
  std::future<bool> answer = shown.get_future();
  std::thread(ShowBalloon, notification, std::move(shown)).detach();
  if (answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) return false;
  return answer.get();
}

bool StartNotification(const DesktopNotification& notification) {
  std::thread(ShowBalloon, notification, std::promise<bool>()).detach();
  return true;
}

}  // namespace orvela::platform
