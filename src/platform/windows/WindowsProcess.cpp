#include <windows.h>

#include "platform/Process.h"
#include "platform/windows/CommandLine.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

namespace {

using windows::Handle;
using windows::Own;

// Reads what is in the pipe now, without waiting; false once every writer has closed it.
// Never blocking means a grandchild that keeps the pipe open cannot hold the caller.
bool ReadAvailable(HANDLE pipe, std::string& out) {
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) return true;
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &got, nullptr)) return false;
    out.append(buffer, got);
  }
}

// A job that ends everything in it when its last handle closes: the program and whatever it
// started go together, on a time-out and on every way out of SpawnProcess.
Handle KillOnCloseJob() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

struct Pipe {
  Handle read;
  Handle write;  // inherited by the child
};

bool MakeOutputPipe(Pipe& pipe) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  // Room for a program's usual output, so it rarely waits for the reader's next turn.
  if (!CreatePipe(&r, &w, &inherit, 64 * 1024)) return false;
  pipe.read = Own(r);
  pipe.write = Own(w);
  return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

SpawnOutcome SpawnProcess(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  SpawnOutcome outcome;
  Pipe output;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle nul = Own(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  Handle job = KillOnCloseJob();
  if (!MakeOutputPipe(output) || !nul || !job) return outcome;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = output.write.get();
  startup.hStdError = output.write.get();
  PROCESS_INFORMATION info{};
  std::wstring line = windows::CommandLine(program, arguments);
  // Suspended until it is in the job, so nothing it starts can slip out first.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    return outcome;
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  AssignProcessToJobObject(job.get(), process.get());
  ResumeThread(thread.get());
  output.write.reset();  // ours closed: the pipe ends when the child's copies do
  outcome.started = true;

  // Like the POSIX build: output is read while the program runs, and once it has ended whatever
  // it started goes with the job, so nothing left holding the pipe can keep the caller waiting.
  const ULONGLONG started = GetTickCount64();
  bool pipeOpen = true;
  for (;;) {
    if (pipeOpen) pipeOpen = ReadAvailable(output.read.get(), outcome.output);
    if (WaitForSingleObject(process.get(), pipeOpen ? 10 : 25) == WAIT_OBJECT_0) break;
    if (timeoutMs > 0 && GetTickCount64() - started > static_cast<ULONGLONG>(timeoutMs)) {
      // Ended directly, should it have stayed out of the job; what it started goes with the job below.
      outcome.timedOut = true;
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), INFINITE);
      break;
    }
  }
  // What it printed just before it ended.
  if (pipeOpen) ReadAvailable(output.read.get(), outcome.output);
  TerminateJobObject(job.get(), 1);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  outcome.exitCode = outcome.timedOut ? 1 : static_cast<int>(code);
  return outcome;
}

namespace {

// Inside double quotes cmd.exe still expands %NAME% and, with delayed expansion, !NAME!, and a quote
// would end the quoting: a piece holding any of them, or a line break, is refused rather than run.
bool SafeForBatchLine(const std::string& piece) {
  return piece.find_first_of("\"%!\r\n") == std::string::npos;
}

std::wstring CommandInterpreter() {
  wchar_t folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\cmd.exe";
}

}  // namespace

// cmd.exe /s /c takes everything between the outer pair of quotes as the command, so each piece
// keeps its own quotes and no argument-splitting rules of the C runtime apply.
bool StartScriptDetached(const std::string& script, const std::vector<std::string>& arguments) {
  std::wstring interpreter = CommandInterpreter();
  if (interpreter.empty() || !SafeForBatchLine(script)) return false;
  std::wstring command = L"\"" + windows::Wide(script) + L"\"";
  for (const std::string& argument : arguments) {
    if (!SafeForBatchLine(argument)) return false;
    command += L" \"" + windows::Wide(argument) + L"\"";
  }
  return windows::StartDetachedLine(interpreter.c_str(), L"cmd.exe /d /v:off /s /c \"" + command + L"\"");
}

}  // namespace orvela::platform
