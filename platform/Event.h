#pragma once
// A multicast event whose handlers belong to components. A handler is called in the order
// of registration; the handler of a component whose object has been destroyed is skipped
// and dropped, so a subscriber that goes away with a level copy is never called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace pf {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Registers `handler` for `owner`; returns a token for Remove.
    std::uint64_t Add(Component& owner, Handler handler) {
        entries_.push_back({++nextToken_, owner.gameObject().weak(), std::move(handler)});
        return nextToken_;
    }
    void Remove(std::uint64_t token) {
        for (auto& e : entries_)
            if (e.token == token) e.token = 0;
    }
    // Calls every live handler. Handlers added during the call are not called this time.
    void Invoke(Args... args) {
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
            if (entries_[i].token == 0) continue;
            auto owner = entries_[i].owner.lock();
            if (!owner || owner->destroyed()) { entries_[i].token = 0; continue; }
            Handler h = entries_[i].handler;  // a handler may add to the list
            h(args...);
        }
        std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
    }
    std::size_t handlerCount() const {
        std::size_t n = 0;
        for (auto& e : entries_) {
            auto o = e.owner.lock();
            if (e.token != 0 && o && !o->destroyed()) ++n;
        }
        return n;
    }

private:
    struct Entry {
        std::uint64_t token;
        std::weak_ptr<GameObject> owner;
        Handler handler;
    };
    std::vector<Entry> entries_;
    std::uint64_t nextToken_ = 0;
};

}  // namespace pf
