#pragma once
// Key pairs and signatures made by the real minisign tool, for the updater's tests, with
// the files in the Base64 form the manifest and build settings carry; and the programs an
// update replaces, with the package (made by tar itself) that replaces them.
#include <sodium.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "update/package.hpp"

namespace update_testing {

namespace fs = std::filesystem;

inline std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

inline std::string unbase64(std::string_view text) {
  std::string out(text.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw std::runtime_error("not Base64");
  }
  out.resize(length);
  return out;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ondalume-update-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The programs an update replaces, and the new ones a package brings: big enough, and random
// enough for gzip, that the package arrives in several chunks.
inline const std::string kOldProgram = "#!/bin/sh\necho programa antigo\n";

inline const std::string& new_program(const std::string& name) {
  static std::map<std::string, std::string> made;
  auto& bytes = made[name];
  if (bytes.empty()) {
    std::string noise(150000, '\0');
    randombytes_buf(noise.data(), noise.size());
    bytes = "#!/bin/sh\necho " + name + " novo\nexit 0\n" + noise;
  }
  return bytes;
}

// A gzip-compressed tar of `members` of `folder`, as the publisher's tar makes it.
inline std::string tar_gz(const fs::path& folder, const std::vector<std::string>& members) {
  TempDir out;
  std::vector<std::string> args = {"-czf", (out.path() / "pacote.tar.gz").string(), "-C",
                                   folder.string()};
  args.insert(args.end(), members.begin(), members.end());
  auto result = testing_support::run_program("/usr/bin/tar", args);
  if (result.exit_code != 0) throw std::runtime_error("tar failed: " + result.err);
  return read_file(out.path() / "pacote.tar.gz");
}

// The package of a release: every new program.
inline std::string make_package() {
  TempDir programs;
  std::vector<std::string> names;
  for (const char* name : ondalume::update::kPackagePrograms) {
    write_file(programs.path() / name, new_program(name));
    names.push_back(name);
  }
  return tar_gz(programs.path(), names);
}

// An installed copy: every program a package replaces, executable and holding kOldProgram.
inline void install_old_programs(const fs::path& folder) {
  for (const char* name : ondalume::update::kPackagePrograms) {
    write_file(folder / name, kOldProgram);
    fs::permissions(folder / name, fs::perms(0755));
  }
}

// What a folder holds, file by file; to see both what each program became and that nothing
// else was left beside them.
using FolderFiles = std::map<std::string, std::string>;
inline FolderFiles files_in(const fs::path& folder) {
  FolderFiles files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

// The folder after install_old_programs: each program holds kOldProgram, or, once
// make_package()'s package is installed, its new_program.
inline FolderFiles old_programs() {
  FolderFiles files;
  for (const char* name : ondalume::update::kPackagePrograms) files[name] = kOldProgram;
  return files;
}
inline FolderFiles new_programs() {
  FolderFiles files;
  for (const char* name : ondalume::update::kPackagePrograms) files[name] = new_program(name);
  return files;
}

// A minisign key pair without password.
class Signer {
 public:
  Signer() {
    run({"-G", "-W", "-p", (dir_.path() / "pub").string(), "-s", (dir_.path() / "sec").string()});
  }

  std::string public_key() const { return base64(read_file(dir_.path() / "pub")); }

  // `legacy` signs the file itself ("Ed") instead of its BLAKE2b-512 hash ("ED"); without a
  // trusted comment minisign writes its own, with tabs between the fields.
  std::string sign(std::string_view data, bool legacy = false,
                   const std::string& trusted_comment = "") const {
    fs::path file = dir_.path() / "data";
    fs::path signature = dir_.path() / "data.minisig";
    write_file(file, data);
    std::vector<std::string> args = {
        "-S", "-s", (dir_.path() / "sec").string(), "-m", file.string(), "-x", signature.string()};
    if (legacy) args.push_back("-l");
    if (!trusted_comment.empty()) args.insert(args.end(), {"-t", trusted_comment});
    run(args);
    return base64(read_file(signature));
  }

 private:
  static void run(const std::vector<std::string>& args) {
    auto result = testing_support::run_program("/usr/bin/minisign", args);
    if (result.exit_code != 0) throw std::runtime_error("minisign failed: " + result.err);
  }

  TempDir dir_;
};

}  // namespace update_testing
