#pragma once
// Which failure an operating-system refusal of a list file becomes.

enum class FileAccess {
    read,    // opening for reading, or reading
    create,  // the recovery's open for writing, creating a missing file
};

int failure_for_errno(int err, FileAccess access);
