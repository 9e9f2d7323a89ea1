#pragma once
// A small memory file system mounted on a folder, for the faults a real
// machine meets: a full disk, a read-only folder. Mounting needs the right
// to do it (root in CI); where it is missing, mounted() is false and the
// test skips that case. Unmounted at the end.
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace verdolina::testing {

class SmallMount {
public:
    SmallMount(const std::filesystem::path& dir, std::size_t bytes, bool read_only = false)
        : dir_(dir)
    {
#ifdef __linux__
        std::filesystem::create_directories(dir);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
#else
        (void)bytes;
        (void)read_only;
#endif
    }
    ~SmallMount()
    {
#ifdef __linux__
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
#endif
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool mounted() const
    {
        return mounted_;
    }

    // Fills the file system up to its last byte with one file.
    void fill(const std::string& name = "filler") const
    {
#ifndef __linux__
        (void)name; // nothing is ever mounted
#else
        std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        if (!f)
            return;
        static const std::string block(65536, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) { }
        for (int i = 0; i < 65536 && std::fputc('f', f) != EOF && std::fflush(f) == 0; ++i) { }
        std::fclose(f);
#endif
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

} // namespace verdolina::testing
