// What the requests learn about the loaded program that stays true for as long as it is
// loaded, provided the request's transaction is kept: that the modules of an address or
// a path are read, or which module holds an address. What the running requests find is
// held apart and joins what is kept only as the outermost request is committed, so that
// a request rolled back (taking its module reads with it) leaves nothing behind.
#pragma once

#include <map>
#include <utility>

template <class Key, class Value>
class CommittedCache {
public:
    // The value known for `key`, kept or found by the running requests; null when none.
    const Value *Find(const Key &key) const
    {
        auto kept = m_kept.find(key);
        if (kept != m_kept.end())
            return &kept->second;
        auto found = m_found.find(key);
        return found != m_found.end() ? &found->second : nullptr;
    }
    void Add(const Key &key, Value value) { m_found.insert_or_assign(key, std::move(value)); }
    // The outermost request was committed. A long session starts over once the cache
    // holds `most` entries.
    void Keep(size_t most)
    {
        if (m_kept.size() + m_found.size() > most)
            m_kept.clear();
        m_kept.merge(m_found);
        m_found.clear();
    }
    // The outermost request failed: what it found goes with its transaction.
    void Drop() { m_found.clear(); }
    // The program changed.
    void Clear()
    {
        m_kept.clear();
        m_found.clear();
    }

private:
    std::map<Key, Value> m_kept, m_found;
};
