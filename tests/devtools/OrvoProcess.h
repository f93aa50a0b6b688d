#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace orvo::test {

// The real `orvo` program running in the background; its standard output and error are read
// into one text as it writes them (so the program never blocks on a full pipe). Killed and
// reaped when the object goes, if it has not ended.
class OrvoProcess {
 public:
  explicit OrvoProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      std::vector<std::string> all = {std::string(ORVO_BIN_DIR) + "/orvo"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<size_t>(n));
        changed_.notify_all();
      }
      std::lock_guard lock(mutex_);
      closed_ = true;
      changed_.notify_all();
    });
  }
  ~OrvoProcess() {
    if (!exited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    reader_.join();
    close(fd_);
  }

  // Waits (with a deadline) until the output matches `pattern`; returns the first group.
  std::optional<std::string> WaitFor(const std::string& pattern,
                                     std::chrono::seconds deadline = std::chrono::seconds(30)) {
    const std::regex re(pattern);
    std::unique_lock lock(mutex_);
    std::smatch match;
    const bool found = changed_.wait_for(lock, deadline, [&] {
      return std::regex_search(output_, match, re) || closed_;
    }) && std::regex_search(output_, match, re);
    if (!found) return std::nullopt;
    return match.size() > 1 ? match[1].str() : match[0].str();
  }

  // Waits for the program to end and for the last of its output; its exit code (-1 when
  // killed).
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return closed_; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Signal(int signal) { kill(pid_, signal); }

  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool closed_ = false;
};

}  // namespace orvo::test
