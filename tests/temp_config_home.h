#pragma once
// A private configuration folder for tests that touch the user's files:
// XDG_CONFIG_HOME points into a fresh temporary folder for the test, and the
// locale is pinned to "C" so results do not depend on the machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lumivane {

// Sets or clears one environment variable and puts it back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const char* value) {
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

class TempConfigHome : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumivane-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        SetEnv("XDG_CONFIG_HOME", home_.c_str());
        UseLocale("C");
    }
    void TearDown() override {
        while (!env_.empty()) {
            env_.pop_back();  // newest first, so a variable set twice ends as it began
        }
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // Makes name the only locale setting (LANGUAGE, LC_MESSAGES and LANG cleared).
    void UseLocale(const char* name) {
        for (const char* variable : {"LANGUAGE", "LC_MESSAGES", "LANG"}) {
            SetEnv(variable, nullptr);
        }
        SetEnv("LC_ALL", name);
    }
    void SetEnv(const char* name, const char* value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }

    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path home_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace lumivane
