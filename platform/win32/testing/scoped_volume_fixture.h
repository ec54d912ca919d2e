#ifndef PELKO_PLATFORM_WIN32_TESTING_SCOPED_VOLUME_FIXTURE_H_
#define PELKO_PLATFORM_WIN32_TESTING_SCOPED_VOLUME_FIXTURE_H_

// For tests: a scripted volume table (platform/win32/volume_fixture.h) in
// force for the life of the object, written to a temporary file named by
// PELKO_VOLUMES_FIXTURE.

#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace pelko::win32 {

class ScopedVolumeFixture {
 public:
  explicit ScopedVolumeFixture(const Json::Value& fixture) {
    const char* temporary = std::getenv("TMPDIR");
    path_ =
        std::string(temporary ? temporary : "/tmp") + "/volumes_fixture_XXXXXX";
    const int descriptor = mkstemp(path_.data());
    if (descriptor >= 0) close(descriptor);
    Rewrite(fixture.toStyledString());
    setenv("PELKO_VOLUMES_FIXTURE", path_.c_str(), 1);
  }
  ScopedVolumeFixture(const ScopedVolumeFixture&) = delete;
  ScopedVolumeFixture& operator=(const ScopedVolumeFixture&) = delete;
  ~ScopedVolumeFixture() {
    unsetenv("PELKO_VOLUMES_FIXTURE");
    std::remove(path_.c_str());
  }

  // Replaces the fixture's text.
  void Rewrite(const std::string& text) { std::ofstream(path_) << text; }

 private:
  std::string path_;
};

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_TESTING_SCOPED_VOLUME_FIXTURE_H_
