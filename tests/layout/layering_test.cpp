// The layers as the tree shows them: each folder of src/ includes only itself
// and the folders below it, and no file includes its way back to itself.
// (The libraries' links check the calls; this checks the includes, which a
// header-only arrow could pass without a call.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path src_dir = fs::path(KESTREL_SOURCE_DIR) / "src";

// What each folder may include beside itself; "" is src/ itself, the program.
const std::map<std::string, std::set<std::string>> allowed = {
    {"console", {"console"}},
    {"scan", {"scan", "console"}},
    {"flow", {"flow", "scan", "console"}},
    {"backend", {"backend", "console"}},
    {"terminal", {"terminal", "backend", "console"}},
    {"door", {"door", "backend", "console"}},
    {"", {"", "console", "scan", "flow", "backend", "terminal", "door"}},
};

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Each source and header of src/, by its path there, with the project
// includes it names.
std::map<std::string, std::vector<std::string>> project_includes() {
    std::map<std::string, std::vector<std::string>> includes;
    for (const auto& entry : fs::recursive_directory_iterator(src_dir)) {
        std::string ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string path = fs::relative(entry.path(), src_dir).generic_string();
        std::ifstream in(entry.path());
        std::vector<std::string>& named = includes[path];
        for (std::string line; std::getline(in, line);) {
            std::string_view rest = line;
            const std::string_view directive = "#include \"";
            if (!rest.starts_with(directive)) continue;
            rest.remove_prefix(directive.size());
            if (std::size_t end = rest.find('"'); end != std::string_view::npos)
                named.emplace_back(rest.substr(0, end));
        }
    }
    return includes;
}

// A file and its header are one unit: x.cpp including y.h and y.cpp
// including x.h is a cycle of x and y.
std::string unit_of(const std::string& path) { return path.substr(0, path.rfind('.')); }

TEST(Layering, NoIncludeRunsUpALayer) {
    for (const auto& [path, named] : project_includes()) {
        std::string from = folder_of(path);
        ASSERT_TRUE(allowed.count(from)) << path << ": a folder the layers do not name";
        for (const std::string& header : named) {
            EXPECT_TRUE(fs::exists(src_dir / header)) << path << " includes " << header << ", not under src/";
            EXPECT_TRUE(allowed.at(from).count(folder_of(header))) << path << " includes " << header;
        }
    }
}

TEST(Layering, NoIncludeCycle) {
    std::map<std::string, std::set<std::string>> graph;
    for (const auto& [path, named] : project_includes())
        for (const std::string& header : named)
            if (unit_of(header) != unit_of(path)) graph[unit_of(path)].insert(unit_of(header));
    // Depth-first, with the path so far, so that a cycle can be named.
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> trail;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        trail.push_back(unit);
        for (const std::string& next : graph[unit]) {
            if (state[next] == 1) {
                std::string cycle;
                for (auto it = std::find(trail.begin(), trail.end(), next); it != trail.end(); ++it)
                    cycle += *it + " -> ";
                ADD_FAILURE() << "include cycle: " << cycle << next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        trail.pop_back();
        state[unit] = 2;
    };
    for (const auto& [unit, _] : graph)
        if (state[unit] == 0) visit(unit);
}

}  // namespace
