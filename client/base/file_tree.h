#ifndef PELKO_CLIENT_BASE_FILE_TREE_H_
#define PELKO_CLIENT_BASE_FILE_TREE_H_

// Listing, creating, removing and copying directory trees by UTF-8 Windows
// path. Links inside a tree are never followed: they are removed and copied
// as links.

#include <string>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/file_metadata.h"

namespace pelko::filesystem {

// Appends the names of the entries of directory `path` ("." and ".." left
// out) to `*names`, in the system's order. FILE_IS_NOT_A_DIRECTORY for a
// file.
haldo::ds::Status ListDir(const std::string& path,
                          std::vector<std::string>* names);

// Appends StatFile's record of every entry to `*entries`, each with its
// joined path. Entries StatFile does not find (gone meanwhile, or a link that
// leads nowhere) are left out; any other failure of StatFile is returned, with
// the records so far kept.
haldo::ds::Status ListDirWithMetadata(const std::string& path,
                                      std::vector<FileMetadata>* entries);

// Creates every missing directory of `path`, the highest first; also for a
// relative path. FILE_IS_NOT_A_DIRECTORY when a file is in the way.
haldo::ds::Status CreateDirRecursive(const std::string& path);

// Removes a directory and everything below it. Tries every entry; a failing
// one is logged, left in place, and its status returned.
haldo::ds::Status RemoveDir(const std::string& path);

// Copies the tree `from` into `to`, breadth first, overwriting files of the
// same name; stops at the first failure. INVALID_ARGUMENT when `to` lies
// inside `from`.
haldo::ds::Status CopyDir(const std::string& from, const std::string& to);

}  // namespace pelko::filesystem

#endif  // PELKO_CLIENT_BASE_FILE_TREE_H_
