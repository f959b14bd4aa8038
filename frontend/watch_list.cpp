// The watch list as data.
#include "frontend/watch_list.h"

#include <algorithm>
#include <utility>

namespace tvcheck {

WatchEntry* WatchList::Find(std::string_view title) {
  // A linear scan with exact byte equality of the UTF-8 titles. The pointer returned points into
  // entries, and a later Add or Remove can move or free what it points to.
  const auto found = std::find_if(
      entries.begin(), entries.end(),
      [&](const WatchEntry& entry) { return entry.title == title; });
  return found == entries.end() ? nullptr : &*found;
}

bool WatchList::Add(std::string title) {
  if (Find(title) != nullptr) return false;
  WatchEntry entry;
  entry.title = std::move(title);
  entries.push_back(std::move(entry));
  return true;
}

bool WatchList::Remove(std::string_view title) {
  // erase_if returns how many entries went, so duplicate titles are all removed in one call.
  return std::erase_if(entries, [&](const WatchEntry& entry) {
           return entry.title == title;
         }) > 0;
}

}  // namespace tvcheck
