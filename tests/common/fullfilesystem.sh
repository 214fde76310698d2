#!/bin/sh
# Runs the FullFileSystem cases of test_common on a small tmpfs of their own, mounted in a
# private mount namespace (as root, or as a user where user namespaces are allowed). Exits 77
# (skipped) where no such namespace can be made.
binary=$1
unshare -rm true 2>/dev/null || exit 77
dir=$(mktemp -d) || exit 1
unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs "$1" &&
    FULL_FS_DIR="$1" exec "$2" --gtest_filter="FullFileSystem.*"' sh "$dir" "$binary"
status=$?
rmdir "$dir"
exit $status
