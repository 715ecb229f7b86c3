#pragma once

// Temporary folders and files for the Halvetone tests.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

// A fresh folder under the system's temporary folder, removed with the object.
class TtemporaryFolder {
public:
    TtemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "halvetone-test-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TtemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TtemporaryFolder(const TtemporaryFolder&) = delete;
    TtemporaryFolder& operator=(const TtemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

    // Writes the text as it stands (no line ends added) and returns the file's path.
    std::string WriteFile(const std::string& ParaName, std::string_view ParaText) const {
        const std::filesystem::path path = mPath / ParaName;
        std::ofstream file(path, std::ios::binary);
        file << ParaText;
        return path.string();
    }

private:
    std::filesystem::path mPath;
};

inline std::string ReadFile(const std::filesystem::path& ParaPath) {
    std::ifstream file(ParaPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
