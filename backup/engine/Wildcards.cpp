/*
 * Matches file paths against include and exclude masks. A path is split at its last '/' into
 * folder and name, and WildcardMatch handles '?' and '*' in the name. The mask checks add the
 * folder rule, and SplitRecursiveMarker reads a trailing "/S" that asks for subfolders.
 */
#include "Wildcards.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace

std::string FolderPart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WildcardMatch(const std::string &patternText, const std::string &nameText)
{
    const std::string pattern = Lower(patternText);
    const std::string name = Lower(nameText);
    std::size_t p = 0, n = 0;
    bool patternUsedUp = false;
    while (n < name.size() && p < pattern.size()) {
        const char c = pattern[p];
        if (c == '?' || c == name[n]) {
            ++p;
            ++n;
        } else if (c != '*') {
            break;
        } else if (p + 1 == pattern.size()) {
            patternUsedUp = true;
            break;
        } else {
            ++n;
            if (n < name.size() && name[n] == pattern[p + 1])
                ++p;
        }
    }
    return patternUsedUp || p == pattern.size();
}

bool MatchesExclude(const std::string &mask, const std::string &path, bool recursive)
{
    if (!WildcardMatch(NamePart(mask), NamePart(path)))
        return false;
    const std::string maskFolder = Lower(FolderPart(mask));
    if (maskFolder.empty())
        return true;
    const std::string pathFolder = Lower(FolderPart(path));
    // A recursive mask matches when its folder appears anywhere in the path's folder, e.g.
    // "/home/u/" inside "/home/u/docs/"; otherwise the folders must be equal, ignoring case.
    if (recursive)
        return pathFolder.find(maskFolder) != std::string::npos;
    return pathFolder == maskFolder;
}

bool MatchesSelection(const std::string &pattern, const std::string &path, bool recursive)
{
    const std::string name = NamePart(pattern);
    // A plain name is compared to the whole path exactly, with case. A mask ending in '/' has an
    // empty name part, which WildcardMatch accepts for every name, so it selects all files of that
    // folder.
    if (!name.empty() && name.find_first_of("*?") == std::string::npos)
        return pattern == path;
    return MatchesExclude(pattern, path, recursive);
}

TMaskLine SplitRecursiveMarker(const std::string &line)
{
    const std::string text = TrimRight(line);
    if (text.size() < 2 || text[text.size() - 2] != '/' || (text.back() != 'S' && text.back() != 's'))
        return {text, false};
    const std::string before = text.substr(0, text.size() - 2);
    if (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())))
        return {TrimRight(before), true};
    if (NamePart(before).find_first_of("*?") != std::string::npos)
        return {before, true};
    return {text, false};
}
