// The engine's own mask rules, used by the backup's exclude list and by the
// restore's selection.
#pragma once

#include <string>

// Both lower-cased; "?" any character, "*" skips name characters up to the
// first that equals the pattern character after it (no backtracking), so
// "*.txt" matches "a.txt.old" but not "a.b.txt". True when the whole pattern
// was used up; name characters left over do not matter.
[[nodiscard]] bool WildcardMatch(const std::string &pattern, const std::string &name);

// The mask's file name must match the path's; a mask without a folder then
// matches anywhere, a recursive mask when its folder occurs in the path's
// folder, otherwise when both folders are equal (case ignored).
[[nodiscard]] bool MatchesExclude(const std::string &mask, const std::string &path, bool recursive);

// A restore selection line. A full file path (no wildcard, not a folder)
// names exactly that file: under the mask rules "/work/b.txt" would also
// select "/work/b.txt.old" and "/work/B.TXT", and restore files the user did
// not tick over their current copies. Other lines follow MatchesExclude.
[[nodiscard]] bool MatchesSelection(const std::string &pattern, const std::string &path, bool recursive);

// An include or exclude line: the mask and whether it asks for subfolders.
// The marker is "/S" (any case) at the end of the line after a blank, or
// directly after a name part holding a wildcard ("/data/*.*/S"); a path that
// merely ends in a folder or file called "s" ("/srv/data/s") is no marker.
struct TMaskLine
{
    std::string mask;
    bool recursive = false;
};
TMaskLine SplitRecursiveMarker(const std::string &line);

// Folder part with its trailing "/" ("" when there is none) and file part.
std::string FolderPart(const std::string &path);
std::string NamePart(const std::string &path);
