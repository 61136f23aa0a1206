/*
 * Runs the host as a child process in a test's folder, either through a shell until it ends, with
 * its output collected, or directly by fork and exec. The direct way yields the host's own process
 * ID, so a test can signal it and then wait for its status.
 */
#include "tests/host/host_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace hosttest {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

HostRun RunHost(const testsupport::TempDataDir& dir, const std::string& args, const std::string& env) {
  const std::string err_file = dir.File("stderr.txt");
  // `env` stays unquoted, so the shell also takes a command prefix or statements ending in ";".
  const std::string command = "cd " + Quoted(dir.path()) + " && " + env + " " + Quoted(TARNO_HOST_PROGRAM) +
                              " " + args + " 2>" + Quoted(err_file);
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
  int status = pclose(pipe);
  // An exit through a signal gives -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFile(err_file);
  return run;
}

int StartHost(const testsupport::TempDataDir& dir, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(TARNO_HOST_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_WRONLY);
  // _exit keeps the child from flushing stdio buffers copied from the test process.
  if (chdir(dir.path().c_str()) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
  execv(TARNO_HOST_PROGRAM, argv.data());
  _exit(127);
}

int WaitForHost(int pid) {
  int status = 0;
  // A process already reaped ends the loop with ECHILD, leaving status 0.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string ReadFile(const std::string& path) {
  std::stringstream text;
  // A missing file reads as "".
  text << std::ifstream(path).rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace hosttest
