#pragma once
// The music list kept in memory, read back in the order of the file names as the table is.

#include "speaker/bells/musicliststore.h"

#include <algorithm>
#include <vector>

namespace testsupport {

class MemoryMusicList : public bells::MusicListStore {
public:
    std::vector<bells::MusicListRow> rows() override {
        auto sorted = rows_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.filename < b.filename; });
        return sorted;
    }
    bool append(const QString& filename, const QString& filepath) override {
        rows_.push_back({next_++, filename, filepath});
        return true;
    }
    bool remove(qint64 id) override {
        return std::erase_if(rows_, [id](const auto& r) { return r.id == id; }) > 0;
    }
    bool removeAll() override {
        rows_.clear();
        return true;
    }

private:
    std::vector<bells::MusicListRow> rows_;
    qint64 next_ = 1;
};

}  // namespace testsupport
