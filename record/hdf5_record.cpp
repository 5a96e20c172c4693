/*
 * Writes an acquisition's passes to an HDF5 file laid out in NeXus groups, and reads or marks them
 * again later. Creation builds the whole layout first and then switches to single-writer mode, in
 * which other processes can read while passes are added. AddPoint gathers points in memory;
 * EndPass, Flush and Close bring them to the file. Failing library calls are thrown as
 * RecordError, and Guard turns the first into the record's fault, closes the file and makes later
 * steps do nothing. After Close, titles, totals, marks and reads reopen the file for one step
 * each.
 */
#include "record/hdf5_record.h"

#include <hdf5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kTimeLength = 40;
constexpr size_t kTitleLength = 80;
constexpr hsize_t kPassChunk = 256;
// Tells a point that was not reached from one that counted 0. It is both the fill value of the
// count sets and the start value of the rows in memory.
constexpr int32_t kNotCollected = -1;

// Handles closed with their own close functions.
class Handle {
  public:
    Handle() = default;
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // The source gives up its id, so the library handle is closed once.
    Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    // Swapping hands the old handle to the source, which closes it when it is destroyed; for an
    // assignment from a temporary that is at the end of the statement.
    Handle& operator=(Handle&& other) noexcept {
        std::swap(id_, other.id_);
        std::swap(close_, other.close_);
        return *this;
    }
    ~Handle() { Reset(); }
    // The close's own outcome, for the file, whose close writes what is left.
    bool Reset() {
        // An empty handle counts as closed well. Setting the id to -1 afterwards lets Reset be
        // called repeatedly, as CloseFile and the destructor do.
        const bool ok = id_ < 0 || close_(id_) >= 0;
        id_ = -1;
        return ok;
    }
    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }

  private:
    hid_t id_ = -1;
    herr_t (*close_)(hid_t) = nullptr;
};

Handle Property(hid_t cls) {
    return Handle(H5Pcreate(cls), H5Pclose);
}
Handle Space(std::initializer_list<hsize_t> dims, std::initializer_list<hsize_t> max) {
    return Handle(H5Screate_simple(static_cast<int>(dims.size()), dims.begin(), max.begin()),
                  H5Sclose);
}
Handle StringType(size_t length) {
    Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    // The library refuses a string type of size 0.
    H5Tset_size(type.get(), std::max<size_t>(length, 1));
    H5Tset_strpad(type.get(), H5T_STR_NULLTERM);
    H5Tset_cset(type.get(), H5T_CSET_UTF8);
    return type;
}

// The reason a step failed: the system's, where the library's error stack holds one (a full
// disk, a refused permission), or the library's own innermost description.
std::string Reason(const std::string& what) {
    std::string reason;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_UPWARD,
        [](unsigned n, const H5E_error2_t* e, void* out) -> herr_t {
            auto& text = *static_cast<std::string*>(out);
            const std::string desc = e->desc ? e->desc : "";
            const auto mark = desc.find("error message = '");
            if (mark != std::string::npos) {
                // 17 is the length of the searched text including its opening quote. From "error
                // message = 'No space left on device'" the part between the quotes remains.
                const auto begin = mark + 17;
                text = desc.substr(begin, desc.find('\'', begin) - begin);
                // A value other than 0 ends the walk, so an outer description cannot replace this
                // one.
                return 1;  // a system error: the reason itself
            }
            if (n == 0) {
                // Step 0 of the upward walk is the innermost entry. It stands unless a later entry
                // carries a system message.
                text = desc;
            }
            return 0;
        },
        &reason);
    H5Eclear2(H5E_DEFAULT);
    return reason.empty() ? what : what + ": " + reason;
}

// Thrown while the file is made; caught at the writer's edge and kept as its fault. The reason
// is taken at the throw: the handles closed on the way out clear the library's error stack.
struct RecordError {
    std::string what;
};

void Check(herr_t status, const std::string& what) {
    if (status < 0) {
        throw RecordError{Reason(what)};
    }
}
// Passes a valid handle through, so a create or open call can be wrapped where its result is
// stored. The reason is read while the failed call's error stack is still there.
Handle Checked(Handle h, const std::string& what) {
    if (!h.valid()) {
        throw RecordError{Reason(what)};
    }
    return h;
}

void StringAttribute(hid_t object, const char* name, const std::string& text) {
    // One byte more than the text, for the terminating null that c_str() supplies.
    Handle type = StringType(text.size() + 1);
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attr =
        Checked(Handle(H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
                       H5Aclose),
                std::string("cannot write attribute ") + name);
    Check(H5Awrite(attr.get(), type.get(), text.c_str()), std::string("cannot write ") + name);
}

void StringListAttribute(hid_t object, const char* name, const std::vector<std::string>& texts) {
    // The library takes the list as one block of equally long strings. For "pass" and "point" the
    // length is 6, so the block has 12 bytes and the second text starts at byte 6. The spare bytes
    // stay null.
    size_t longest = 1;
    for (const auto& t : texts) {
        longest = std::max(longest, t.size() + 1);
    }
    std::string packed(longest * texts.size(), '\0');
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memcpy(&packed[i * longest], texts[i].data(), texts[i].size());
    }
    Handle type = StringType(longest);
    Handle space = Space({texts.size()}, {texts.size()});
    Handle attr =
        Checked(Handle(H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
                       H5Aclose),
                std::string("cannot write attribute ") + name);
    Check(H5Awrite(attr.get(), type.get(), packed.data()), std::string("cannot write ") + name);
}

void IntegerAttribute(hid_t object, const char* name, int value) {
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle attr = Checked(
        Handle(H5Acreate2(object, name, H5T_STD_I32LE, space.get(), H5P_DEFAULT, H5P_DEFAULT),
               H5Aclose),
        std::string("cannot write attribute ") + name);
    Check(H5Awrite(attr.get(), H5T_NATIVE_INT, &value), std::string("cannot write ") + name);
}

Handle Group(hid_t parent, const char* name, const char* nxClass) {
    Handle g =
        Checked(Handle(H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose),
                std::string("cannot create group ") + name);
    StringAttribute(g.get(), "NX_class", nxClass);
    return g;
}

// A string dataset of a fixed length, so that it can be written again in single-writer mode.
Handle StringField(hid_t parent, const char* name, const std::string& text, size_t length) {
    Handle type = StringType(length);
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle ds = Checked(Handle(H5Dcreate2(parent, name, type.get(), space.get(), H5P_DEFAULT,
                                          H5P_DEFAULT, H5P_DEFAULT),
                               H5Dclose),
                        std::string("cannot create ") + name);
    // At most length - 1 bytes of text are kept, so a null remains at the end: a title of 80 bytes
    // or more is cut to 79. The padding matters because the library reads `length` bytes from the
    // buffer whatever the text's size.
    std::string padded = text.substr(0, length - 1);
    padded.resize(length, '\0');
    Check(H5Dwrite(ds.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, padded.data()),
          std::string("cannot write ") + name);
    return ds;
}

// Rewrites a set made by StringField. `length` has to be the one it was created with, or the text
// could be cut to fit the stored type.
void WriteString(hid_t ds, const std::string& text, size_t length, const char* name) {
    Handle type = StringType(length);
    std::string padded = text.substr(0, length - 1);
    padded.resize(length, '\0');
    Check(H5Dwrite(ds, type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, padded.data()),
          std::string("cannot write ") + name);
}

// The value is stored as a double whatever the setting's kind; the text of a choice goes beside it
// as an attribute. The name becomes the dataset's name, so two fields of one name in a group make
// the second create fail, and with it the record.
void NumberField(hid_t parent, const RecordField& field) {
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    Handle ds = Checked(Handle(H5Dcreate2(parent, field.name.c_str(), H5T_IEEE_F64LE, space.get(),
                                          H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                               H5Dclose),
                        "cannot create " + field.name);
    Check(H5Dwrite(ds.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &field.value),
          "cannot write " + field.name);
    if (!field.option.empty()) {
        StringAttribute(ds.get(), "option", field.option);
    }
}

// Sized to the text it gets here, so it suits texts that are not rewritten later with longer ones.
void TextField(hid_t parent, const std::string& name, const std::string& text) {
    StringField(parent, name.c_str(), text, text.size() + 1);
}

// A dataset growing along its first dimension, chunked by `chunk`, filled with `fill` where
// nothing was written.
template <typename T>
Handle GrowingSet(hid_t parent, const char* name, hid_t fileType, hid_t memType,
                  std::initializer_list<hsize_t> chunk, T fill) {
    const int rank = static_cast<int>(chunk.size());
    std::vector<hsize_t> dims(chunk.begin(), chunk.end());
    std::vector<hsize_t> max(dims);
    // The set starts without rows and WriteSlab adds them. The chunk's other dimensions serve as
    // the set's fixed width: a chunk of {1, 200} gives a set of 0 by 200 that grows in rows.
    dims[0] = 0;
    max[0] = H5S_UNLIMITED;
    Handle space(H5Screate_simple(rank, dims.data(), max.data()), H5Sclose);
    Handle create = Property(H5P_DATASET_CREATE);
    // The library allows an unlimited dimension only in a chunked set.
    Check(H5Pset_chunk(create.get(), rank, chunk.begin()), std::string("cannot chunk ") + name);
    Check(H5Pset_fill_value(create.get(), memType, &fill), std::string("cannot fill ") + name);
    return Checked(Handle(H5Dcreate2(parent, name, fileType, space.get(), H5P_DEFAULT, create.get(),
                                     H5P_DEFAULT),
                          H5Dclose),
                   std::string("cannot create ") + name);
}

template <typename T>
Handle PointSet(hid_t parent, const char* name, hid_t fileType, hid_t memType,
                const std::vector<T>& values) {
    // The maximum equals the size, so these sets cannot grow; writers have to stay within the
    // number of points given here.
    Handle space = Space({values.size()}, {values.size()});
    Handle ds = Checked(Handle(H5Dcreate2(parent, name, fileType, space.get(), H5P_DEFAULT,
                                          H5P_DEFAULT, H5P_DEFAULT),
                               H5Dclose),
                        std::string("cannot create ") + name);
    Check(H5Dwrite(ds.get(), memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()),
          std::string("cannot write ") + name);
    return ds;
}

// Writes `count` values at `first` of the row `row` (or of a one-dimensional set when row < 0),
// extending the set to hold it.
void WriteSlab(hid_t ds, hid_t memType, const void* values, hsize_t row, hsize_t first,
               hsize_t count, int rank, hsize_t width, const char* name) {
    if (count == 0) {
        return;
    }
    // With rank 2, `row` picks the pass and `first` the point: pass 3 of 200 points needs the
    // extent {3, 200} and starts at {2, first}. With rank 1, `row` and `width` are not used and
    // `first` is the position itself, which is how the sets with one value per pass are written.
    if (rank == 2) {
        const hsize_t extent[2] = {row + 1, width};
        hsize_t current[2];
        Handle now(H5Dget_space(ds), H5Sclose);
        H5Sget_simple_extent_dims(now.get(), current, nullptr);
        // Setting the extent can also shrink a set. Without this test, marking pass 1 after ten
        // passes would cut the set to one entry.
        if (current[0] < extent[0]) {
            Check(H5Dset_extent(ds, extent), std::string("cannot extend ") + name);
        }
    } else {
        hsize_t current[1];
        Handle now(H5Dget_space(ds), H5Sclose);
        H5Sget_simple_extent_dims(now.get(), current, nullptr);
        const hsize_t extent[1] = {first + count};
        if (current[0] < extent[0]) {
            Check(H5Dset_extent(ds, extent), std::string("cannot extend ") + name);
        }
    }
    Handle file(H5Dget_space(ds), H5Sclose);
    const hsize_t start2[2] = {row, first};
    const hsize_t count2[2] = {1, count};
    const hsize_t start1[1] = {first};
    const hsize_t count1[1] = {count};
    Check(H5Sselect_hyperslab(file.get(), H5S_SELECT_SET, rank == 2 ? start2 : start1, nullptr,
                              rank == 2 ? count2 : count1, nullptr),
          std::string("cannot select in ") + name);
    // The values lie next to each other in memory, so the memory side is a plain row of `count`
    // values whatever the rank of the set.
    Handle mem = Space({count}, {count});
    Check(H5Dwrite(ds, memType, mem.get(), file.get(), H5P_DEFAULT, values),
          std::string("cannot write ") + name);
}

// The record has two states. While file_ is open, the sets needed in every pass stay open as
// members and are written directly. After Close, file_ is empty: BeginPass, EndPass and Flush do
// nothing, while the steps run through WithFile open the file anew. fault_ overrides both, and
// once set it is not cleared.
class Hdf5Record final : public AcquisitionRecord {
  public:
    Hdf5Record(std::string path, const RecordHeader& header)
        : path_(std::move(path)), points_(header.points) {
        Create(header);
    }
    // Closes the handles without writing points that are still in memory only; EndPass, Flush or
    // Close must have done that.
    ~Hdf5Record() override { CloseFile(); }

    void BeginPass(int pass, double seconds) override {
        Guard([&] {
            if (!file_.valid()) {
                return;
            }
            pass_ = pass;
            collected_ = 0;
            written_ = 0;
            // Both rows start as "not collected", so a pass broken off early, or a point left out,
            // shows -1 and not the previous pass's counts.
            rowA_.assign(static_cast<size_t>(points_), kNotCollected);
            rowB_.assign(static_cast<size_t>(points_), kNotCollected);
            const auto row = static_cast<hsize_t>(pass - 1);
            const int32_t number = pass;
            const double nan = std::numeric_limits<double>::quiet_NaN();
            const int8_t included = 0;
            const int32_t none = 0;
            // Each per-pass set gets its entry now, at index pass - 1, so the sets grow together
            // and a pass under way is already visible in all of them. The end time stays NaN until
            // EndPass.
            WriteSlab(passSet_.get(), H5T_NATIVE_INT32, &number, 0, row, 1, 1, 0, "pass");
            WriteSlab(passStart_.get(), H5T_NATIVE_DOUBLE, &seconds, 0, row, 1, 1, 0, "pass_start");
            WriteSlab(passEnd_.get(), H5T_NATIVE_DOUBLE, &nan, 0, row, 1, 1, 0, "pass_end");
            WriteSlab(excluded_.get(), H5T_NATIVE_INT8, &included, 0, row, 1, 1, 0, "excluded");
            WriteSlab(passPoints_.get(), H5T_NATIVE_INT32, &none, 0, row, 1, 1, 0, "pass_points");
            // The full row of -1 goes into the file first; WritePoints then overwrites the stretch
            // that has been collected.
            WriteSlab(countsA_.get(), H5T_NATIVE_INT32, rowA_.data(), row, 0,
                      static_cast<hsize_t>(points_), 2, static_cast<hsize_t>(points_), "counts_a");
            WriteSlab(countsB_.get(), H5T_NATIVE_INT32, rowB_.data(), row, 0,
                      static_cast<hsize_t>(points_), 2, static_cast<hsize_t>(points_), "counts_b");
        });
    }

    // Touches memory only, so no disk access happens per point. Points outside 1 to points_,
    // points before the first pass and points after a fault are dropped.
    void AddPoint(int point, int32_t a, int32_t b, const SteppedValues& stepped) override {
        if (fault_ || pass_ == 0 || point < 1 || point > points_) {
            return;
        }
        const auto i = static_cast<size_t>(point - 1);
        rowA_[i] = a;
        rowB_[i] = b;
        // One value per point, shared by the passes: a later pass overwrites what an earlier one
        // left at the same point.
        for (size_t k = 0; k < stepped.size(); ++k) {
            stepped_[k][i] = stepped[k];
        }
        // These two bound the stretch to write next. After points 1 to 5 are written, adding 6 and
        // 7 gives the stretch 6 to 7. Adding point 3 again after that widens it to 3 to 7, with
        // the values between taken from the rows.
        collected_ = std::max(collected_, point);
        firstUnwritten_ = std::min(firstUnwritten_, point);
    }

    void EndPass(double seconds) override {
        Guard([&] {
            if (!file_.valid()) {
                return;
            }
            // The remaining points go in before the end time that marks the pass as finished.
            WritePoints();
            WriteSlab(passEnd_.get(), H5T_NATIVE_DOUBLE, &seconds, 0,
                      static_cast<hsize_t>(pass_ - 1), 1, 1, 0, "pass_end");
        });
    }

    void WriteTotals(std::span<const int32_t> a, std::span<const int32_t> b) override {
        WithFile(H5F_ACC_RDWR, [&](hid_t file) {
            // The sets of totals have a fixed size, so longer input is cut to the points of the
            // record, and to the shorter of the two spans.
            const auto n = std::min<size_t>({a.size(), b.size(), static_cast<size_t>(points_)});
            WriteSlab(Set(file, "totals_a").get(), H5T_NATIVE_INT32, a.data(), 0, 0, n, 1, 0,
                      "totals_a");
            WriteSlab(Set(file, "totals_b").get(), H5T_NATIVE_INT32, b.data(), 0, 0, n, 1, 0,
                      "totals_b");
        });
    }

    void SetTitle(const std::string& title) override {
        WithFile(H5F_ACC_RDWR, [&](hid_t file) {
            // Opened by name, since no handle to the title is kept; the same code therefore serves
            // before and after Close.
            Handle ds = Checked(Handle(H5Dopen2(file, "/entry/title", H5P_DEFAULT), H5Dclose),
                                "cannot open title");
            WriteString(ds.get(), title, kTitleLength, "title");
        });
    }

    void MarkPass(int pass, PassMark mark) override {
        WithFile(H5F_ACC_RDWR, [&](hid_t file) {
            const int8_t value = mark == PassMark::Excluded ? 1 : 0;
            WriteSlab(Set(file, "excluded").get(), H5T_NATIVE_INT8, &value, 0,
                      static_cast<hsize_t>(pass - 1), 1, 1, 0, "excluded");
            // Flushed at once, so the mark does not wait for the next Flush of the acquisition.
            Sync(file);
        });
    }

    void Flush() override {
        Guard([&] {
            if (!file_.valid()) {
                return;
            }
            WritePoints();
            Sync(file_.get());
        });
    }

    void Close(const std::string& endTime) override {
        Guard([&] {
            if (!file_.valid()) {
                return;
            }
            WritePoints();
            WriteString(endTime_.get(), endTime, kTimeLength, "end_time");
            Sync(file_.get());
        });
        // Outside Guard, so the handles are released after a fault too. Where Guard has already
        // closed them, this second call finds them empty and does nothing.
        CloseFile();
    }

    // Reads the file and not the rows in memory, so points of the current pass that are not yet
    // written come back as -1. Nothing is returned for a pass the file does not have, or once
    // there is a fault. A failing read becomes the record's fault just as a failing write does.
    std::optional<PassCounts> ReadPass(int pass) override {
        std::optional<PassCounts> counts;
        WithFile(H5F_ACC_RDONLY, [&](hid_t file) {
            PassCounts read;
            if (ReadRow(file, "counts_a", pass, read.a) &&
                ReadRow(file, "counts_b", pass, read.b)) {
                counts = std::move(read);
            }
        });
        return counts;
    }

    const std::optional<std::string>& Fault() const override { return fault_; }

  private:
    template <typename F>
    void Guard(F&& step) {
        if (fault_) {
            return;
        }
        try {
            step();
        } catch (const RecordError& e) {
            // Set before the file is closed: CloseFile leaves an existing fault alone, so the
            // first cause is the one reported.
            fault_ = e.what;
            CloseFile();
        }
    }

    // A step on the open file or, after the close, on the file opened again for it alone.
    template <typename F>
    void WithFile(unsigned mode, F&& step) {
        Guard([&] {
            // Empty while the file is still open, and then the step works on file_ with the mode
            // ignored.
            Handle reopened = OpenAgain(mode);
            step(reopened.valid() ? reopened.get() : file_.get());
            // Closed explicitly, because the close may be what writes the step's data and a
            // destructor would lose its outcome. The step's own handles are gone by now.
            if (!reopened.Reset()) {
                throw RecordError{Reason("cannot close " + path_)};
            }
        });
    }

    static Handle Set(hid_t file, const char* name) {
        return Checked(
            Handle(H5Dopen2(file, (std::string("/entry/data/") + name).c_str(), H5P_DEFAULT),
                   H5Dclose),
            std::string("cannot open ") + name);
    }

    // After the close, the file is opened again for one step, as long as it is still the file
    // this record created.
    Handle OpenAgain(unsigned mode) {
        if (file_.valid()) {
            return {};
        }
        struct stat st {};
        // lstat does not follow a link, and device and inode together identify the file. One that
        // was replaced or renamed over since creation is refused, even under the same path.
        if (lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device_ ||
            st.st_ino != inode_) {
            throw RecordError{"the record " + path_ + " is no longer the one written"};
        }
        Handle fapl = Property(H5P_FILE_ACCESS);
        H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
        Handle f = Checked(Handle(H5Fopen(path_.c_str(), mode, fapl.get()), H5Fclose),
                           "cannot open " + path_);
        return f;
    }

    bool ReadRow(hid_t file, const char* name, int pass, std::vector<int32_t>& out) {
        Handle ds = Set(file, name);
        Handle space(H5Dget_space(ds.get()), H5Sclose);
        hsize_t dims[2] = {0, 0};
        H5Sget_simple_extent_dims(space.get(), dims, nullptr);
        // Rows exist up to the highest pass begun. Asking beyond them is an ordinary "no", not a
        // fault.
        if (pass < 1 || static_cast<hsize_t>(pass) > dims[0]) {
            return false;
        }
        // The row's length comes from the file, so the vector fits what is read.
        out.resize(static_cast<size_t>(dims[1]));
        const hsize_t start[2] = {static_cast<hsize_t>(pass - 1), 0};
        const hsize_t count[2] = {1, dims[1]};
        Check(H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr),
              std::string("cannot select in ") + name);
        Handle mem = Space({dims[1]}, {dims[1]});
        Check(H5Dread(ds.get(), H5T_NATIVE_INT32, mem.get(), space.get(), H5P_DEFAULT, out.data()),
              std::string("cannot read ") + name);
        return true;
    }

    void Create(const RecordHeader& header) {
        Guard([&] {
            // Stops the library from printing its errors by itself; Reason takes them from the
            // error stack instead.
            H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
            Handle fapl = Property(H5P_FILE_ACCESS);
            // Single-writer mode needs the newer file format, so the choice has to be made before
            // the file is created.
            Check(H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST),
                  "cannot choose the file format");
            // Exclusive: an existing file, or a link at the name, is refused and left alone.
            file_ = Checked(
                Handle(H5Fcreate(path_.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, fapl.get()), H5Fclose),
                "cannot create " + path_);
            // Remembered for OpenAgain, which compares them with what it finds at the path later.
            struct stat st {};
            if (lstat(path_.c_str(), &st) == 0) {
                device_ = st.st_dev;
                inode_ = st.st_ino;
            }
            // Has to be complete before single-writer mode begins: from then on no groups,
            // datasets or attributes can be added, and only existing sets can be extended or
            // rewritten.
            Layout(header);
            Check(H5Fstart_swmr_write(file_.get()), "cannot begin writing " + path_);
        });
    }

    // Builds the tree from the root down. The "default" attributes lead a NeXus reader from the
    // root to the entry, on to its data group and, through "signal", to counts_a. Handles needed
    // during the passes go to members; the others close when this returns.
    void Layout(const RecordHeader& h) {
        const hid_t root = file_.get();
        StringAttribute(root, "NX_class", "NXroot");
        StringAttribute(root, "file_name", h.fileName);
        StringAttribute(root, "file_time", h.startTime);
        StringAttribute(root, "creator", h.creator);
        StringAttribute(root, "default", "entry");
        Handle entry = Group(root, "entry", "NXentry");
        StringAttribute(entry.get(), "default", "data");
        // Created empty at full length, because SetTitle can replace the text later but not
        // enlarge it.
        StringField(entry.get(), "title", "", kTitleLength);
        StringField(entry.get(), "start_time", h.startTime, kTimeLength);
        endTime_ = StringField(entry.get(), "end_time", "", kTimeLength);
        TextField(entry.get(), "program_name", h.programName);
        if (!h.passesNote.empty()) {
            StringAttribute(entry.get(), "passes", h.passesNote);
        }

        Handle instrument = Group(entry.get(), "instrument", "NXinstrument");
        Handle counter = Group(instrument.get(), "counter", "NXcollection");
        for (const RecordField& f : h.settings) {
            NumberField(counter.get(), f);
        }
        Handle scan = Group(counter.get(), "scan", "NXcollection");
        for (const RecordField& f : h.scan) {
            NumberField(scan.get(), f);
        }
        Handle link = Group(counter.get(), "link", "NXcollection");
        for (const auto& [name, text] : h.link) {
            TextField(link.get(), name, text);
        }

        Handle data = Group(entry.get(), "data", "NXdata");
        StringAttribute(data.get(), "signal", "counts_a");
        // Names the dimensions of the count sets in order: rows are passes and columns are points.
        // The two index attributes below say the same for each axis, counted from 0.
        StringListAttribute(data.get(), "axes", {"pass", "point"});
        StringListAttribute(data.get(), "auxiliary_signals", {"counts_b"});
        IntegerAttribute(data.get(), "pass_indices", 0);
        IntegerAttribute(data.get(), "point_indices", 1);
        // A chunk dimension must not be 0, so a record without points still gets a width of 1.
        const auto width = static_cast<hsize_t>(std::max(points_, 1));
        // One chunk holds one pass, so a pass is written without touching the chunks of others.
        countsA_ = GrowingSet<int32_t>(data.get(), "counts_a", H5T_STD_I32LE, H5T_NATIVE_INT32,
                                       {1, width}, kNotCollected);
        countsB_ = GrowingSet<int32_t>(data.get(), "counts_b", H5T_STD_I32LE, H5T_NATIVE_INT32,
                                       {1, width}, kNotCollected);
        StringAttribute(countsA_.get(), "long_name", "counts of counter A");
        StringAttribute(countsB_.get(), "long_name", "counts of counter B");
        passSet_ = GrowingSet<int32_t>(data.get(), "pass", H5T_STD_I32LE, H5T_NATIVE_INT32,
                                       {kPassChunk}, 0);
        passPoints_ = GrowingSet<int32_t>(data.get(), "pass_points", H5T_STD_I32LE,
                                          H5T_NATIVE_INT32, {kPassChunk}, 0);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        passStart_ = GrowingSet<double>(data.get(), "pass_start", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
                                        {kPassChunk}, nan);
        passEnd_ = GrowingSet<double>(data.get(), "pass_end", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
                                      {kPassChunk}, nan);
        for (const hid_t times : {passStart_.get(), passEnd_.get()}) {
            StringAttribute(times, "units", "s");
            StringAttribute(times, "start", h.startTime);
        }
        excluded_ = GrowingSet<int8_t>(data.get(), "excluded", H5T_STD_I8LE, H5T_NATIVE_INT8,
                                       {kPassChunk}, 0);
        std::vector<int32_t> numbers(static_cast<size_t>(points_));
        for (int i = 0; i < points_; ++i) {
            numbers[static_cast<size_t>(i)] = i + 1;
        }
        PointSet(data.get(), "point", H5T_STD_I32LE, H5T_NATIVE_INT32, numbers);
        const std::vector<int32_t> zeros(static_cast<size_t>(points_), 0);
        PointSet(data.get(), "totals_a", H5T_STD_I32LE, H5T_NATIVE_INT32, zeros);
        PointSet(data.get(), "totals_b", H5T_STD_I32LE, H5T_NATIVE_INT32, zeros);
        // NaN marks points whose stepped quantities are not known yet, in memory and in the file
        // alike. Points skipped inside a written stretch therefore stay NaN.
        const std::vector<float> unknown(static_cast<size_t>(points_),
                                         std::numeric_limits<float>::quiet_NaN());
        for (size_t k = 0; k < kSteppedNames.size(); ++k) {
            stepped_[k] = unknown;
            steppedSets_[k] =
                PointSet(data.get(), kSteppedNames[k], H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, unknown);
        }
    }

    // The points of the current pass collected since the last write.
    void WritePoints() {
        // Nothing to do before the first pass, or when no point was added since the last write.
        if (pass_ == 0 || firstUnwritten_ > collected_) {
            return;
        }
        const auto row = static_cast<hsize_t>(pass_ - 1);
        const auto first = static_cast<hsize_t>(firstUnwritten_ - 1);
        // Both ends are included: points 6 to 7 give first = 5 and count = 2. The pointers into
        // the rows are moved by the same `first`, so memory and file stay aligned.
        const auto count = static_cast<hsize_t>(collected_ - firstUnwritten_ + 1);
        const auto width = static_cast<hsize_t>(points_);
        WriteSlab(countsA_.get(), H5T_NATIVE_INT32, rowA_.data() + first, row, first, count, 2,
                  width, "counts_a");
        WriteSlab(countsB_.get(), H5T_NATIVE_INT32, rowB_.data() + first, row, first, count, 2,
                  width, "counts_b");
        for (size_t k = 0; k < kSteppedNames.size(); ++k) {
            WriteSlab(steppedSets_[k].get(), H5T_NATIVE_FLOAT, stepped_[k].data() + first, 0, first,
                      count, 1, 0, kSteppedNames[k]);
        }
        // The highest point reached, not the number of points collected: after points 1, 2 and 5
        // it is 5, and the gap shows as -1 in the counts.
        written_ = std::max(written_, collected_);
        const int32_t done = written_;
        WriteSlab(passPoints_.get(), H5T_NATIVE_INT32, &done, 0, row, 1, 1, 0, "pass_points");
        // The largest int means "nothing waiting": the next AddPoint takes its place through min,
        // and until then the test at the top ends the call.
        firstUnwritten_ = std::numeric_limits<int>::max();
    }

    void Sync(hid_t file) { Check(H5Fflush(file, H5F_SCOPE_LOCAL), "cannot write " + path_); }

    void CloseFile() {
        // The sets go before the file: by default the library keeps a file open until the last
        // handle into it is closed, so H5Fclose alone would not finish it and its result would
        // tell less.
        for (Handle* h : {&countsA_, &countsB_, &passSet_, &passPoints_, &passStart_, &passEnd_,
                          &excluded_, &endTime_}) {
            h->Reset();
        }
        for (Handle& h : steppedSets_) {
            h.Reset();
        }
        // Left over data may reach the disk only here, so a failing close counts as a fault,
        // unless an earlier one is already kept.
        if (!file_.Reset() && !fault_) {
            fault_ = Reason("cannot close " + path_);
        }
    }

    std::string path_;
    int points_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Handle file_;
    Handle countsA_, countsB_, passSet_, passPoints_, passStart_, passEnd_, excluded_;
    Handle endTime_;
    std::array<Handle, kSteppedQuantities> steppedSets_;
    // One row of points for each stepped quantity, in the order of kSteppedNames.
    std::array<std::vector<float>, kSteppedQuantities> stepped_;
    std::vector<int32_t> rowA_, rowB_;
    int pass_ = 0;
    int collected_ = 0;  // the highest point of the pass collected
    int written_ = 0;
    int firstUnwritten_ = std::numeric_limits<int>::max();
    std::optional<std::string> fault_;
};

}  // namespace

// The position in this list ties a name to its value: AddPoint's k-th stepped value is stored
// under the k-th name. Reordering one without the other would put values under wrong names.
const std::array<const char*, kSteppedQuantities> kSteppedNames{
    "disc_level_a", "disc_level_b", "disc_level_t", "gate_delay_a",
    "gate_delay_b", "port_level_1", "port_level_2"};

std::variant<std::unique_ptr<AcquisitionRecord>, std::string> CreateHdf5Record(
    const std::string& path, const RecordHeader& header) {
    // The constructor does not throw a RecordError; a failed creation shows in Fault(). Its text
    // is copied into the result before the record is destroyed, and the caller gets either a
    // record ready for BeginPass or that text.
    auto record = std::make_unique<Hdf5Record>(path, header);
    if (record->Fault()) {
        return *record->Fault();
    }
    return std::unique_ptr<AcquisitionRecord>(std::move(record));
}
