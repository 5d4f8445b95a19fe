#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Layer.h"

// The top-level layers by title, iterated in the order they were added (the
// order of the layer definition document), which is the order tabs, saves
// and random avatars walk them in. Owns its layers.
class LayerDictionary {
  public:
    // False (and nothing added) when the title is already taken.
    bool Add(std::unique_ptr<Layer> layer);
    // The layer with this title, or null.
    Layer* Find(const std::string& title) const;
    bool Contains(const std::string& title) const { return Find(title) != nullptr; }
    size_t size() const { return order.size(); }
    bool empty() const { return order.empty(); }

    // Iteration over Layer& in insertion order.
    class iterator {
      public:
        using Base = std::vector<std::unique_ptr<Layer>>::const_iterator;
        explicit iterator(Base it) : it(it) {}
        Layer& operator*() const { return **it; }
        Layer* operator->() const { return it->get(); }
        iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator==(const iterator& o) const { return it == o.it; }

      private:
        Base it;
    };
    iterator begin() const { return iterator(order.begin()); }
    iterator end() const { return iterator(order.end()); }

  private:
    std::vector<std::unique_ptr<Layer>> order;
    std::unordered_map<std::string, Layer*> byTitle;
};
