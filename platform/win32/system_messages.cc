/*
 * Maps Win32 error codes to their English message text, with one switch case per code and each
 * case returning a string literal. The literals have static storage, so the returned view stays
 * valid for the life of the program and callers need not copy it. A code that is not listed falls
 * to the default and gets an empty view, which callers can test with empty().
 */
#include "platform/win32/system_messages.h"

#include "platform/win32/winerror.h"

namespace pelko::win32 {

std::string_view SystemMessageText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      // Every text ends in "\r\n", so a caller that wants the bare sentence drops the last two
      // characters.
      return "The operation completed successfully.\r\n";
    case ERROR_INVALID_FUNCTION:
      return "Incorrect function.\r\n";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.\r\n";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.\r\n";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file.\r\n";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.\r\n";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.\r\n";
    case ERROR_NOT_ENOUGH_MEMORY:
      // Adjacent literals are joined at compile time into one literal, so splitting a long text
      // over lines adds no spaces and no runtime work.
      return "Not enough memory resources are available to process this "
             "command.\r\n";
    case ERROR_INVALID_DATA:
      return "The data is invalid.\r\n";
    // This text differs from the ERROR_NOT_ENOUGH_MEMORY text only in its ending.
    case ERROR_OUTOFMEMORY:
      return "Not enough memory resources are available to complete this "
             "operation.\r\n";
    case ERROR_NOT_SAME_DEVICE:
      return "The system cannot move the file to a different disk drive.\r\n";
    case ERROR_NO_MORE_FILES:
      return "There are no more files.\r\n";
    case ERROR_WRITE_PROTECT:
      return "The media is write protected.\r\n";
    case ERROR_NOT_READY:
      return "The device is not ready.\r\n";
    case ERROR_BAD_LENGTH:
      return "The program issued a command but the command length is "
             "incorrect.\r\n";
    case ERROR_WRITE_FAULT:
      return "The system cannot write to the specified device.\r\n";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by "
             "another process.\r\n";
    case ERROR_HANDLE_DISK_FULL:
      return "The disk is full.\r\n";
    case ERROR_NOT_SUPPORTED:
      return "The request is not supported.\r\n";
    case ERROR_FILE_EXISTS:
      return "The file exists.\r\n";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.\r\n";
    // ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL are separate codes, each with its own text.
    case ERROR_DISK_FULL:
      return "There is not enough space on the disk.\r\n";
    case ERROR_CALL_NOT_IMPLEMENTED:
      return "This function is not supported on this system.\r\n";
    case ERROR_INSUFFICIENT_BUFFER:
      return "The data area passed to a system call is too small.\r\n";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is "
             "incorrect.\r\n";
    case ERROR_NEGATIVE_SEEK:
      return "An attempt was made to move the file pointer before the "
             "beginning of the file.\r\n";
    case ERROR_DIR_NOT_ROOT:
      return "The directory is not a subdirectory of the root directory.\r\n";
    case ERROR_DIR_NOT_EMPTY:
      return "The directory is not empty.\r\n";
    // ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS likewise each keep their own text.
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.\r\n";
    case ERROR_FILENAME_EXCED_RANGE:
      return "The filename or extension is too long.\r\n";
    case ERROR_FILE_TOO_LARGE:
      return "The file size exceeds the limit allowed and cannot be saved.\r\n";
    case ERROR_MORE_DATA:
      return "More data is available.\r\n";
    case ERROR_DIRECTORY:
      return "The directory name is invalid.\r\n";
    // The %1 and %2 inserts are returned unfilled; substituting them is left to the caller.
    case ERROR_MR_MID_NOT_FOUND:
      return "The system cannot find message text for message number 0x%1 in "
             "the message file for %2.\r\n";
    case ERROR_INVALID_ADDRESS:
      return "Attempt to access invalid address.\r\n";
    case ERROR_NOACCESS:
      return "Invalid access to memory location.\r\n";
    case ERROR_INVALID_FLAGS:
      return "Invalid flags.\r\n";
    case ERROR_NO_UNICODE_TRANSLATION:
      return "No mapping for the Unicode character exists in the target "
             "multi-byte code page.\r\n";
    case ERROR_IO_DEVICE:
      return "The request could not be performed because of an I/O device "
             "error.\r\n";
    case ERROR_INVALID_WINDOW_HANDLE:
      return "Invalid window handle.\r\n";
    case ERROR_INVALID_THREAD_ID:
      return "Invalid thread identifier.\r\n";
    case ERROR_RESOURCE_LANG_NOT_FOUND:
      return "The specified resource language ID cannot be found in the image "
             "file.\r\n";
    // Any code not listed above returns an empty view rather than a generic text.
    default:
      return {};
  }
}

}  // namespace pelko::win32
