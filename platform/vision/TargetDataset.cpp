/*
 * Turns a folder of pictures into a set of recognisable targets and stores that set as a pair of
 * files: an .xml that lists names and sizes, and a .dat that holds features and pictures. Building
 * extracts ORB features from each picture and drops the ambiguous ones. Saving serialises both
 * files from the same target list, so the order of targets is shared between them. Loading parses
 * the .xml first, then verifies the .dat's checksum before reading its fields, and refuses the
 * pair unless both agree target by target. The writer and the reader must keep the same field
 * order.
 */
#include "platform/vision/TargetDataset.h"

#include "platform/engine/Files.h"
#include "platform/vision/FeatureGeometry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

namespace tromo::platform {

namespace {

// Eight characters with no terminating zero, so the length must be taken from sizeof and not from
// a string function.
constexpr char kMagic[8] = {'T', 'R', 'O', 'M', 'O', 'D', 'A', 'T'};
// Each target keeps its strongest features; more only slow the index without adding recognition.
constexpr int kFeaturesPerTarget = 400;
// Down to an eighth of the picture's size: a 240-pixel face seen 30 pixels wide.
constexpr int kPictureLevels = 12;
// Descriptors of one picture that differ in fewer bits than this count as alike. It is a float
// because OpenCV gives match distances as float, even for Hamming.
constexpr float kSelfSimilarBits = 40.0f;

// Used both when writing and when checking a .dat, so a change to either constant makes every file
// already saved fail its checksum. The multiplication wraps at 64 bits, which is well defined for
// unsigned values.
std::uint64_t fnv1a(const char* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast a byte of 0x80 or more could be sign-extended where char is signed, and
        // the hash would differ between platforms.
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Little-endian writes and bounds-checked reads of the .dat layout.
template <class T> void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Walks forward through the bytes up to a given end. A read that does not fit returns false and
// neither moves the position nor touches the output. It keeps a reference, so the string must
// outlive it, and the end must not lie past the string's size.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
    template <class T> bool get(T& value) {
        // The position never passes the end, so this subtraction cannot wrap, whereas adding a
        // huge size to the position could.
        if (end_ - at_ < sizeof(T))
            return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool get(void* out, std::size_t size) {
        if (end_ - at_ < size)
            return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool atEnd() const { return at_ == end_; }

private:
    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
};

// Escaping the quote lets attributeOf() stop at the first one it meets, and escaping the closing
// bracket keeps a name that contains "/>" from ending its element early in parseXml().
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Decodes in one pass, so text that comes out of an entity is not decoded again: "&amp;lt;"
// becomes "&lt;" and not "<".
std::string xmlUnescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        const std::string entity = semi == std::string::npos ? std::string() : text.substr(i, semi - i + 1);
        if (entity == "&amp;")
            out += '&';
        else if (entity == "&lt;")
            out += '<';
        else if (entity == "&gt;")
            out += '>';
        else if (entity == "&quot;")
            out += '"';
        else {
            // An unknown or unterminated entity is kept as written: only the ampersand is consumed
            // here, and the characters after it are copied by the next rounds.
            out += '&';
            continue;
        }
        // Lands on the semicolon; the loop's own increment then steps past it.
        i = semi;
    }
    return out;
}

// The value of `attribute="..."` inside one element's text, or none.
std::optional<std::string> attributeOf(const std::string& element, const std::string& attribute) {
    // The leading space keeps "width" from matching the tail of a longer attribute name.
    const std::string key = " " + attribute + "=\"";
    const std::size_t start = element.find(key);
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t from = start + key.size();
    const std::size_t to = element.find('"', from);
    if (to == std::string::npos)
        return std::nullopt;
    return xmlUnescaped(element.substr(from, to - from));
}

// Nine significant digits stay well inside the relative 1e-6 that load() allows between the two
// files: a third is printed as 0.333333333, off by about one part in 1e9.
std::string printed(double value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}

Result<std::string> readDatasetFile(const std::string& path) {
    auto bytes = readFile(path);
    if (!bytes && bytes.error().kind == Error::Kind::NotFound)
        return Error::of(Error::Kind::NotFound, "The target dataset file is missing.", path);
    return bytes;
}

Error damaged(const std::string& path, const std::string& why) {
    return Error::of(Error::Kind::BadData, "The target dataset is damaged.", path + ": " + why);
}

struct ListedTarget {
    std::string name;
    double width = 0, height = 0;
};

// A plain text search for the elements xmlText() writes, not a general XML parser. An empty list
// is a valid result as long as the TrackerDataset element is there.
Result<std::vector<ListedTarget>> parseXml(const std::string& text, const std::string& path) {
    std::vector<ListedTarget> listed;
    for (std::size_t at = text.find("<ImageTarget "); at != std::string::npos;
         at = text.find("<ImageTarget ", at + 1)) {
        const std::size_t end = text.find("/>", at);
        if (end == std::string::npos)
            return damaged(path, "an ImageTarget element is not closed");
        const std::string element = text.substr(at, end - at);
        const auto name = attributeOf(element, "name");
        const auto width = attributeOf(element, "width");
        const auto height = attributeOf(element, "height");
        if (!name || !width || !height)
            return damaged(path, "an ImageTarget lacks its name, width or height");
        ListedTarget target{*name, std::atof(width->c_str()), std::atof(height->c_str())};
        // atof gives 0 for text that is not a number, so that is rejected here too; the negated
        // comparison also catches NaN, which "<= 0" would let through.
        if (!(target.width > 0) || !(target.height > 0))
            return damaged(path, "the target " + target.name + " has no size");
        listed.push_back(std::move(target));
    }
    if (text.find("<TrackerDataset") == std::string::npos)
        return damaged(path, "no TrackerDataset element");
    return listed;
}

} // namespace

std::string TargetDataset::xmlText() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<TrackerDataset name=\"" + xmlEscaped(name) + "\" version=\"" + std::to_string(kFormatVersion) +
           "\">\n";
    xml += "  <Targets>\n";
    for (const TargetFeatures& t : targets)
        xml += "    <ImageTarget name=\"" + xmlEscaped(t.name) + "\" width=\"" + printed(t.width) +
               "\" height=\"" + printed(t.height) + "\"/>\n";
    xml += "  </Targets>\n</TrackerDataset>\n";
    return xml;
}

// Variable-length parts follow their own length, except the descriptors: load() derives their size
// as points times kDescriptorBytes, so each target must hold exactly that many bytes.
std::string TargetDataset::datBytes() const {
    std::string out(kMagic, sizeof kMagic);
    put<std::uint32_t>(out, kFormatVersion);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(targets.size()));
    for (const TargetFeatures& t : targets) {
        put<std::uint32_t>(out, static_cast<std::uint32_t>(t.name.size()));
        out += t.name;
        put<double>(out, t.width);
        put<double>(out, t.height);
        put<std::uint32_t>(out, static_cast<std::uint32_t>(t.pictureWidth));
        put<std::uint32_t>(out, static_cast<std::uint32_t>(t.pictureHeight));
        put<std::uint32_t>(out, static_cast<std::uint32_t>(t.points.size()));
        for (const auto& p : t.points) {
            put<float>(out, p[0]);
            put<float>(out, p[1]);
        }
        out.append(reinterpret_cast<const char*>(t.descriptors.data()), t.descriptors.size());
        put<std::uint32_t>(out, static_cast<std::uint32_t>(t.picture.size()));
        out.append(reinterpret_cast<const char*>(t.picture.data()), t.picture.size());
    }
    // The checksum covers everything before it, so it has to be appended last.
    put<std::uint64_t>(out, fnv1a(out.data(), out.size()));
    return out;
}

std::optional<Error> TargetDataset::save(const std::string& basePath) const {
    for (const auto& [extension, bytes] : {std::pair{".xml", xmlText()}, std::pair{".dat", datBytes()}}) {
        const std::string path = basePath + extension;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes out buffered bytes, so a full disk shows up here. A failed open or write
        // also leaves the stream in a failed state, which makes this one check enough for all
        // three.
        if (!out.flush())
            return Error::of(Error::Kind::Client, "The target dataset cannot be written.", path);
    }
    return std::nullopt;
}

Result<TargetDataset> TargetDataset::load(const std::string& basePath) {
    const std::string xmlPath = basePath + ".xml", datPath = basePath + ".dat";
    auto xml = readDatasetFile(xmlPath);
    if (!xml.ok())
        return xml.error();
    auto listed = parseXml(xml.value(), xmlPath);
    if (!listed.ok())
        return listed.error();
    auto dat = readDatasetFile(datPath);
    if (!dat.ok())
        return dat.error();
    const std::string& bytes = dat.value();
    // The smallest file has no targets: 8 bytes of magic, 4 of version, 4 of count and 8 of
    // checksum, 24 in all. The size test must come first, as memcmp and the subtraction below rely
    // on it.
    if (bytes.size() < sizeof kMagic + 16 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return damaged(datPath, "not a target feature file");
    const std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t checksum = 0;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (checksum != fnv1a(bytes.data(), body))
        return damaged(datPath, "the checksum does not match (cut off or altered)");

    // Ends before the checksum, so its eight bytes cannot be read as target data.
    Reader in(bytes, body);
    char magic[sizeof kMagic];
    std::uint32_t version = 0, count = 0;
    in.get(magic, sizeof magic);
    if (!in.get(version) || version != kFormatVersion)
        return damaged(datPath, "format version " + std::to_string(version) + " is not " +
                                    std::to_string(kFormatVersion));
    // Checked before the resize below, so the count cannot ask for more targets than the .xml
    // lists.
    if (!in.get(count) || count != listed.value().size())
        return damaged(datPath, "it holds " + std::to_string(count) + " targets, the .xml lists " +
                                    std::to_string(listed.value().size()));
    TargetDataset dataset;
    dataset.name = std::filesystem::path(basePath).filename().string();
    dataset.targets.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TargetFeatures& t = dataset.targets[i];
        std::uint32_t nameSize = 0, pictureWidth = 0, pictureHeight = 0, points = 0;
        // Lengths are limited before they size a buffer, here and for the points and picture
        // below; get() then tells whether the bytes are really there.
        if (!in.get(nameSize) || nameSize > 4096)
            return damaged(datPath, "a target name is cut off");
        t.name.resize(nameSize);
        if (!in.get(t.name.data(), nameSize) || !in.get(t.width) || !in.get(t.height) ||
            !in.get(pictureWidth) || !in.get(pictureHeight) || !in.get(points) || points > 100000)
            return damaged(datPath, "target " + std::to_string(i) + " is cut off");
        const ListedTarget& l = listed.value()[i];
        // Targets are paired by position, so the same names in another order are refused. The
        // .xml's rounded sizes serve only for this comparison; the dataset keeps the exact doubles
        // from the .dat.
        if (l.name != t.name || std::abs(l.width - t.width) > 1e-6 * t.width ||
            std::abs(l.height - t.height) > 1e-6 * t.height)
            return damaged(datPath, "target " + std::to_string(i) + " differs from the .xml's " + l.name);
        t.pictureWidth = static_cast<int>(pictureWidth);
        t.pictureHeight = static_cast<int>(pictureHeight);
        t.points.resize(points);
        t.descriptors.resize(static_cast<std::size_t>(points) * kDescriptorBytes);
        if (!in.get(t.points.data(), t.points.size() * sizeof(t.points[0])) ||
            !in.get(t.descriptors.data(), t.descriptors.size()))
            return damaged(datPath, "the features of " + t.name + " are cut off");
        std::uint32_t pictureBytes = 0;
        if (!in.get(pictureBytes) || pictureBytes > (64u << 20))
            return damaged(datPath, "the picture of " + t.name + " is cut off");
        t.picture.resize(pictureBytes);
        if (!in.get(t.picture.data(), pictureBytes))
            return damaged(datPath, "the picture of " + t.name + " is cut off");
    }
    if (!in.atEnd())
        return damaged(datPath, "bytes follow the last target");
    return dataset;
}

Result<TargetFeatures> extractTargetFeatures(const std::string& picturePath, const std::string& name,
                                             double width) {
    const cv::Mat gray = cv::imread(picturePath, cv::IMREAD_GRAYSCALE);
    if (gray.empty())
        return Error::of(Error::Kind::BadData, "The picture cannot be read.", picturePath);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    vision_detail::makeOrb(kFeaturesPerTarget, kPictureLevels)
        ->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    if (keypoints.size() < 20)
        return Error::of(Error::Kind::BadData, "The picture has too little texture to be recognised.",
                         picturePath + ": " + std::to_string(keypoints.size()) + " features");
    // A feature that looks like another one elsewhere on the same picture (the bars of a barcode, a
    // repeated shape) cannot say where on the picture it was seen: both are left out.
    std::vector<std::vector<cv::DMatch>> alike;
    // The descriptors are matched against themselves, so the best match is normally the feature
    // itself at distance 0. The second one is the nearest other feature, which is why two are
    // asked for.
    cv::BFMatcher(cv::NORM_HAMMING).knnMatch(descriptors, descriptors, alike, 2);
    std::vector<bool> keep(keypoints.size(), true);
    for (const auto& pair : alike) {
        for (const cv::DMatch& m : pair) {
            const auto query = static_cast<std::size_t>(m.queryIdx),
                       other = static_cast<std::size_t>(m.trainIdx);
            // Points within 3 pixels are the same spot found at several scales. They agree on the
            // position, so they are not ambiguous and stay.
            if (query != other && m.distance < kSelfSimilarBits &&
                cv::norm(keypoints[query].pt - keypoints[other].pt) > 3.0) {
                keep[query] = false;
                keep[other] = false;
            }
        }
    }
    TargetFeatures t;
    t.name = name;
    t.width = width;
    // Pixels are taken as square: a 640 x 480 picture given a width of 0.2 gets a height of 0.15.
    t.height = width * gray.rows / gray.cols;
    t.pictureWidth = gray.cols;
    t.pictureHeight = gray.rows;
    for (std::size_t i = 0; i < keypoints.size(); ++i) {
        if (!keep[i])
            continue;
        t.points.push_back({keypoints[i].pt.x, keypoints[i].pt.y});
        const std::uint8_t* row = descriptors.ptr(static_cast<int>(i));
        // Points and descriptors are appended together, so the descriptor of point i starts at
        // byte i * kDescriptorBytes.
        t.descriptors.insert(t.descriptors.end(), row, row + TargetDataset::kDescriptorBytes);
    }
    // Counted again because the filter can remove many: 400 features found with 390 alike leaves
    // 10, too few.
    if (t.points.size() < 20)
        return Error::of(Error::Kind::BadData, "The picture has too little texture to be recognised.",
                         picturePath + ": " + std::to_string(t.points.size()) + " distinct features");
    // PNG is lossless, so the stored picture decodes to the same pixels the features were taken
    // from.
    cv::imencode(".png", gray, t.picture);
    return t;
}

Result<TargetDataset> buildTargetDataset(const std::string& picturesDir, const std::string& name,
                                         double width) {
    std::error_code failure;
    std::vector<std::filesystem::path> pictures;
    // With the error code passed in, a folder that cannot be opened yields an empty loop and not
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(picturesDir, failure)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".png" || extension == ".jpg" || extension == ".jpeg"))
            pictures.push_back(entry.path());
    }
    if (failure)
        return Error::of(Error::Kind::NotFound, "The picture folder cannot be read.", picturesDir);
    // Directory order is unspecified; sorting gives the targets the same order on each build of
    // the same folder.
    std::sort(pictures.begin(), pictures.end());
    TargetDataset dataset;
    dataset.name = name;
    for (const auto& picture : pictures) {
        // Every target gets the same width, and one unusable picture fails the whole build.
        auto target = extractTargetFeatures(picture.string(), picture.stem().string(), width);
        if (!target.ok())
            return target.error();
        dataset.targets.push_back(std::move(target).value());
    }
    if (dataset.targets.empty())
        return Error::of(Error::Kind::NotFound, "The picture folder holds no pictures.", picturesDir);
    return dataset;
}

} // namespace tromo::platform
