#pragma once

#include "platform/ui/Texture.h"
#include "roster_api/Picture.h"

#include <memory>

namespace tromo {

// A tile picture worn by a material as its main texture.
class PictureTexture : public platform::Texture {
public:
    explicit PictureTexture(std::shared_ptr<const Picture> picture) : picture_(std::move(picture)) {}
    int width() const override { return picture_->width; }
    int height() const override { return picture_->height; }
    const Picture& picture() const { return *picture_; }

private:
    std::shared_ptr<const Picture> picture_;
};

} // namespace tromo
