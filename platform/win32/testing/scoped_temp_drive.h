#ifndef PELKO_PLATFORM_WIN32_TESTING_SCOPED_TEMP_DRIVE_H_
#define PELKO_PLATFORM_WIN32_TESTING_SCOPED_TEMP_DRIVE_H_

// For tests: a fresh temporary host directory mapped to a drive letter for
// the life of the object, removed with everything in it afterwards.
//
//   ScopedTempDrive drive('T');
//   HANDLE file = CreateFileW(drive.Wide("a.txt").c_str(), ...);  // T:\a.txt
//   drive.WriteHostFile("b.txt", "bytes");  // straight to the host file

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/file_records.h"
#include "platform/win32/wide_text.h"

namespace pelko::win32 {

class ScopedTempDrive {
 public:
  explicit ScopedTempDrive(char letter = 'T') : letter_(letter) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary == '/' ? temporary : "/tmp") +
        "/pelko_drive_XXXXXX";
    host_ = mkdtemp(pattern.data()) ? pattern : std::string();
    SetDriveDirectory(letter_, host_);
  }
  ScopedTempDrive(const ScopedTempDrive&) = delete;
  ScopedTempDrive& operator=(const ScopedTempDrive&) = delete;
  ~ScopedTempDrive() {
    SetDriveDirectory(letter_, "");
    // The layer's records go with their files, so that a later file on a
    // reused inode starts afresh.
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(host_, ignored)) {
      struct stat status;
      if (lstat(entry.path().c_str(), &status) == 0) ForgetAttributes(status);
    }
    struct stat root;
    if (lstat(host_.c_str(), &root) == 0) ForgetAttributes(root);
    std::filesystem::remove_all(host_, ignored);
  }

  // The Windows path of `relative` on the drive: "T:\" + relative.
  std::string Path(const std::string& relative = "") const {
    return std::string(1, letter_) + ":\\" + relative;
  }
  std::u16string Wide(const std::string& relative = "") const {
    return WideFromUtf8(Path(relative));
  }
  // The host path of `relative` ("a\b" as "<root>/a/b").
  std::string Host(const std::string& relative = "") const {
    std::string host = host_ + "/" + relative;
    for (char& c : host) {
      if (c == '\\') c = '/';
    }
    return host;
  }

  // Writes `bytes` to the host file of `relative`, replacing what it held,
  // straight on the host rather than through the drive.
  void WriteHostFile(const std::string& relative,
                     const std::string& bytes) const {
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }
  // What the host file of `relative` holds; empty when there is none.
  std::string ReadHostFile(const std::string& relative) const {
    std::ifstream file(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  const char letter_;
  std::string host_;
};

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_TESTING_SCOPED_TEMP_DRIVE_H_
