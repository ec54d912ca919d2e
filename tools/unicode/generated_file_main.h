#ifndef PELKO_TOOLS_UNICODE_GENERATED_FILE_MAIN_H_
#define PELKO_TOOLS_UNICODE_GENERATED_FILE_MAIN_H_

// The command line shared by the table generators: `generator OUTPUT` writes
// the generated text to OUTPUT; `generator --check FILE` exits 0 only when
// FILE already holds exactly that text (a test keeps committed tables
// current). `target` names the build target that regenerates the file.

#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

template <typename Generate>
int GeneratedFileMain(int argc, char** argv, const char* target,
                      Generate generate) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::cerr << "usage: " << argv[0] << " OUTPUT | --check FILE\n";
    return 2;
  }
  std::string text;
  try {
    text = generate();
  } catch (const std::exception& error) {
    std::cerr << argv[0] << ": " << error.what() << "\n";
    return 1;
  }
  const char* path = argv[argc - 1];
  if (check) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    if (committed.str() == text) return 0;
    std::cerr << path << " is out of date: rebuild the " << target
              << " target\n";
    return 1;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return file.good() ? 0 : 1;
}

#endif  // PELKO_TOOLS_UNICODE_GENERATED_FILE_MAIN_H_
