#pragma once

namespace tromo {

// The image-target tracker as far as content delivery needs it: started once, ready some frames later.
// NOTE: the tracker itself comes with the AR work; until then SimpleTargetTracker stands in for it.
class TargetTracker {
public:
    virtual ~TargetTracker() = default;
    virtual bool isInitialized() const = 0;
    // Starts the initialisation; isInitialized turns true when it is done.
    virtual void initialize() = 0;
};

// Ready from the frame after initialize() is called, as a tracker that loads its datasets would be.
class SimpleTargetTracker final : public TargetTracker {
public:
    bool isInitialized() const override;
    void initialize() override;

private:
    long readyFrame_ = -1;
};

} // namespace tromo
