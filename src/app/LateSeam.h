#pragma once
// A seam a link receives after it is made. Where two links call each other,
// one is made first and the application hands it the other's seam once
// both stand, before anything runs.
#include <cassert>

namespace app {

template <class Seam> class LateSeam {
public:
    void Bind(Seam& seam) {
        assert(!seam_);
        seam_ = &seam;
    }
    Seam* operator->() const {
        assert(seam_);
        return seam_;
    }
    Seam& operator*() const {
        assert(seam_);
        return *seam_;
    }

private:
    Seam* seam_ = nullptr;
};

} // namespace app
