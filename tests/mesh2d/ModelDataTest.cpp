// Parts groups, the model data read from a whole file, the parameter store of the model
// context, and the motion text writer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelWriter.h"
#include "MtnWriter.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/MemoryParam.h"
#include "model/IDrawData.h"
#include "model/IBaseData.h"
#include "model/ModelContext.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"
#include "support/Runtime.h"
#include "util/UtString.h"

using namespace mesh2d;
using namespace mesh2d::format;
using fixture::ModelDesc;
using fixture::PartsDesc;

namespace {

// Reads a model file as loading does: header, version, the model object, the end mark.
struct LoadedModel {
    // The reader is handed a raw pointer into this vector, so it is declared first: it is filled
    // before the reader is made and outlives both reader and model on destruction. Resizing it
    // after construction would leave that pointer dangling.
    std::vector<uint8_t> bytes;
    std::unique_ptr<BReader> reader;
    std::unique_ptr<ModelImpl> model;
    int version = 0;
    bool endMarkFound = false;

    explicit LoadedModel(const ModelDesc& desc) : bytes(fixture::writeModelFile(desc)) {
        reader.reset(new BReader(bytes.data(), static_cast<int>(bytes.size())));
        // The magic is tested byte by byte, and the next byte is taken as the version only after
        // all three match. When they don't match, the version stays 0, which is how a file without
        // a header is treated from here on.
        if (reader->readByte() == kMagic[0] && reader->readByte() == kMagic[1] && reader->readByte() == kMagic[2]) {
            version = reader->readByte();
        } else {
            reader->rollback(3);
        }
        // The reader must know the format version before the object tree is read, because the
        // layout depends on it.
        reader->setFormatVersion(version);
        model.reset(ModelImpl::readFrom(*reader));
        // The mark follows the model object directly, so this read has to come after readFrom. For
        // versions below the first one with a mark nothing is read and endMarkFound stays false.
        // The cast is needed because readInt is signed while the mark is compared as an unsigned
        // value.
        if (version >= kFirstVersionWithEndMark) endMarkFound = static_cast<uint32_t>(reader->readInt()) == kEndMark;
    }
};

// A drawable that counts its live instances.
class CountingDrawData : public IDrawData {
public:
    // Construction and destruction move the same counter, so a test can tell from its value
    // whether a list that was replaced or deleted also destroyed its drawables.
    CountingDrawData() { ++live; }
    ~CountingDrawData() override { --live; }
    // The three overrides do nothing; they exist to make the class instantiable. The tests use it
    // for ownership, not for reading or drawing.
    void readV2(BReader&, MemoryParam*) override {}
    IDrawContext* init(ModelContext&) override { return nullptr; }
    void draw(DrawParam&, ModelContext&, IDrawContext*) override {}
    static int live;
};
int CountingDrawData::live = 0;

}  // namespace

TEST(ModelData, AWrittenModelReadsBackWhole) {
    ModelDesc desc;
    // The numbers are minimum, maximum and default, in that order: the checks below expect -30 as
    // the first minimum and 1 as the second default.
    desc.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_EYE_L_OPEN", 0, 1, 1}};
    // The first flag is the visible bit and the second the unused bit. The two groups use opposite
    // values so that swapped bits would be noticed.
    desc.parts = {{"PARTS_01_FACE", true, false, {}, {}}, {"PARTS_01_ARM_L", false, true, {}, {}}};
    desc.canvasWidth = 1280;
    desc.canvasHeight = 720;
    // The counters are process-wide and other tests may have moved them, so the test compares
    // against the values found here, not against zero.
    const int modelsBefore = ModelImpl::INSTANCE_COUNT;
    const int partsBefore = PartsData::INSTANCE_COUNT;
    {
        // The inner scope destroys the model before the counters are compared again, which shows
        // that deleting the model also deletes its parts groups.
        LoadedModel loaded(desc);
        ASSERT_NE(loaded.model, nullptr);
        EXPECT_EQ(loaded.version, 10);
        EXPECT_TRUE(loaded.endMarkFound);
        EXPECT_EQ(loaded.reader->getBuffer().getErrorCount(), 0);
        // Being at the end after the end mark shows that the reader consumed exactly what the
        // writer produced; a field of the wrong size would leave bytes over or run past the end.
        EXPECT_TRUE(loaded.reader->getBuffer().isAtEnd());
        EXPECT_EQ(ModelImpl::INSTANCE_COUNT, modelsBefore + 1);
        EXPECT_EQ(PartsData::INSTANCE_COUNT, partsBefore + 2);

        ModelImpl& m = *loaded.model;
        EXPECT_EQ(m.getCanvasWidth(), 1280);
        EXPECT_EQ(m.getCanvasHeight(), 720);
        LDVector<ParamDefFloat*>* defs = m.getParamDefSet()->getParamDefFloatList();
        ASSERT_EQ(defs->size(), 2);
        // IDs are looked up by name again and compared with the stored ones, so the same name must
        // give an equal ID wherever it is asked for.
        EXPECT_EQ((*defs)[0]->getParamID(), ParamID::getID("PARAM_ANGLE_X"));
        EXPECT_EQ((*defs)[0]->getMinValue(), -30.f);
        EXPECT_EQ((*defs)[1]->getDefaultValue(), 1.f);
        LDVector<PartsData*>* parts = m.getPartsDataList();
        ASSERT_EQ(parts->size(), 2);
        EXPECT_EQ((*parts)[0]->getPartsDataID(), PartsDataID::getID(LDString("PARTS_01_FACE")));
        EXPECT_TRUE((*parts)[0]->isVisible());
        EXPECT_FALSE((*parts)[0]->getUnusedFlag());
        EXPECT_FALSE((*parts)[1]->isVisible());
        EXPECT_TRUE((*parts)[1]->getUnusedFlag());
        // A group written with no deformers and no drawables reads back with empty lists, not null
        // ones, so callers can take the size directly.
        EXPECT_EQ((*parts)[1]->getBaseData()->size(), 0);
        EXPECT_EQ((*parts)[1]->getDrawData()->size(), 0);
    }
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, modelsBefore);
    EXPECT_EQ(PartsData::INSTANCE_COUNT, partsBefore);
}

TEST(ModelData, OlderVersionsAndFilesWithoutAHeader) {
    struct Case {
        int version;
        bool header;
        int expectedVersion;
        bool endMark;
    };
    // Versions 7 and 8 sit on either side of the introduction of the end mark. The last case has
    // no header at all, so its version must come out as 0 and no mark is looked for.
    const Case cases[] = {{7, true, 7, false}, {8, true, 8, true}, {0, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ModelDesc desc;
        desc.version = c.version;
        desc.header = c.header;
        desc.parts = {{"P", true, false, {}, {}}};
        LoadedModel loaded(desc);
        ASSERT_NE(loaded.model, nullptr);
        EXPECT_EQ(loaded.version, c.expectedVersion);
        EXPECT_EQ(loaded.endMarkFound, c.endMark);
        EXPECT_EQ(loaded.model->getPartsDataList()->size(), 1);
    }
}

TEST(ModelData, PartsOpacityStartsFromTheVisibleBit) {
    struct Case {
        bool unusedFlag, visible;
        float opacity;
    };
    // The four cases cover both bits. The opacity equals the visible bit in each of them, so the
    // unused flag must have no influence: unused and visible still gives 1.
    const Case cases[] = {{false, true, 1}, {false, false, 0}, {true, false, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        ModelDesc desc;
        desc.parts = {{"PARTS_OPACITY", c.visible, c.unusedFlag, {}, {}}};
        LoadedModel loaded(desc);
        ASSERT_NE(loaded.model, nullptr);
        ModelContext ctx(nullptr);
        PartsData* parts = (*loaded.model->getPartsDataList())[0];
        // init hands back a context that the caller owns, hence the delete at the end of the loop
        // body. It keeps a pointer to its group, so it is deleted while the loaded model is still
        // alive.
        PartsDataContext* context = parts->init(ctx);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->getPartsOpacity(), c.opacity);
        EXPECT_EQ(context->getPartsData(), parts);
        delete context;
    }
}

TEST(ModelData, ObjectsOfOtherClassesInThePartsListsBecomeNull) {
    fixture::StreamWriter strayBytes;
    strayBytes.writeStringObject("not a deformer");
    PartsDesc parts{"PARTS_STRAY", true, false, {}, {}};
    // A well-formed string object stands where a deformer belongs. The reader can consume it
    // completely, and only then finds that its class doesn't fit the list.
    parts.deformers.push_back(std::make_shared<fixture::RawObject>(strayBytes.bytes()));
    parts.drawables.push_back(std::make_shared<fixture::RawObject>(std::vector<uint8_t>{TAG_NULL}));
    ModelDesc desc;
    desc.parts = {parts};
    LoadedModel loaded(desc);
    ASSERT_NE(loaded.model, nullptr);
    PartsData* p = (*loaded.model->getPartsDataList())[0];
    // The list keeps one slot per written object even when the object is unusable, so code walking
    // these lists has to expect null entries.
    ASSERT_EQ(p->getBaseData()->size(), 1);
    EXPECT_EQ((*p->getBaseData())[0], nullptr);
    ASSERT_EQ(p->getDrawData()->size(), 1);
    EXPECT_EQ((*p->getDrawData())[0], nullptr);
    // Finding the mark proves that the stray objects were read to their full length and the stream
    // stayed in step.
    EXPECT_TRUE(loaded.endMarkFound);
}

TEST(ModelData, AStreamWhoseRootIsNotModelDataGivesNoModel) {
    fixture::StreamWriter w;
    // The root is a vector holding a string and a parts group. Both elements are valid objects, so
    // the null result comes from the class of the root alone.
    w.beginVector(2);
    w.writeStringObject("x");
    fixture::writePartsData(w, {"PARTS_ROOT", true, false, {}, {}}, 10);
    w.endVector();
    std::vector<uint8_t> data = w.bytes();
    const int modelsBefore = ModelImpl::INSTANCE_COUNT;
    BReader r(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(ModelImpl::readFrom(r), nullptr);
    // The whole root is consumed before it is rejected, and the instance count below shows that no
    // model object is left behind.
    EXPECT_TRUE(r.getBuffer().isAtEnd());
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, modelsBefore);
}

TEST(ModelData, SettingTheListsAGroupAlreadyHasKeepsThem) {
    ModelImpl model;
    model.initDirect();
    MemoryParam* param = model.getMemoryParam();
    // The group is never added to the model; it only takes its memory from the model's parameter.
    // The test therefore deletes it itself, and does so before the model goes out of scope.
    PartsData* parts = new (param) PartsData();
    parts->initDirect(param);
    parts->addDrawData(new (param) CountingDrawData());
    parts->addDrawData(new (param) CountingDrawData());
    ASSERT_EQ(CountingDrawData::live, 2);

    LDVector<IDrawData*>* same = parts->getDrawData();
    // Passing the list the group already holds must be a no-op. If the setter deleted the old list
    // first, it would destroy both drawables and then store a dangling pointer.
    parts->setDrawData(same);
    EXPECT_EQ(parts->getDrawData(), same);
    EXPECT_EQ(same->size(), 2);
    EXPECT_EQ(CountingDrawData::live, 2);

    LDVector<IDrawData*>* other = new (param) LDVector<IDrawData*>(param);
    other->push_back(new (param) CountingDrawData());
    // Three drawables are alive just before this call. Taking a different list destroys the old
    // one with its two drawables, leaving 3 - 2 = 1.
    parts->setDrawData(other);
    EXPECT_EQ(CountingDrawData::live, 1);
    EXPECT_EQ(parts->getDrawData(), other);

    LDVector<IBaseData*>* base = parts->getBaseData();
    // The deformer list follows the same rule; the delete below would free it twice or touch freed
    // memory if this call had released it.
    parts->setBaseData(base);
    EXPECT_EQ(parts->getBaseData(), base);
    delete parts;
    EXPECT_EQ(CountingDrawData::live, 0);
}

TEST(ModelData, InitDirectFillsOnlyWhatIsMissing) {
    ModelImpl empty;
    EXPECT_EQ(empty.getParamDefSet(), nullptr);
    EXPECT_EQ(empty.getCanvasWidth(), 0);
    empty.initDirect();
    ASSERT_NE(empty.getParamDefSet(), nullptr);
    // initDirect creates the definition set but not the list inside it, so callers must still
    // check the list for null on a model built this way.
    EXPECT_EQ(empty.getParamDefSet()->getParamDefFloatList(), nullptr);
    ASSERT_NE(empty.getPartsDataList(), nullptr);
    EXPECT_EQ(empty.getPartsDataList()->size(), 0);

    ModelDesc desc;
    desc.params = {{"PARAM_KEEP", 0, 1, 0}};
    LoadedModel loaded(desc);
    ParamDefSet* defs = loaded.model->getParamDefSet();
    // On a model that was read from a file the call must keep the existing set. Replacing it would
    // drop PARAM_KEEP, which is why both the pointer and the size are checked.
    loaded.model->initDirect();
    EXPECT_EQ(loaded.model->getParamDefSet(), defs);
    EXPECT_EQ(defs->getParamDefFloatList()->size(), 1);
}

// ---------------------------------------------------------------- parameter store

TEST(ModelContextParams, ValuesAreClampedAndNaNBecomesZero) {
    ModelContext ctx(nullptr);
    // The arguments after the ID are default, minimum and maximum; the returned index is used for
    // the fast access below.
    const int i = ctx.addFloatParam(ParamID::getID("PARAM_CLAMP"), 1, 0, 10);
    struct Case {
        float in, stored;
    };
    // NaN needs its own case because comparisons with it are false, so a plain clamp would let it
    // through. Infinities are ordinary out-of-range values and end at the nearer limit.
    const Case cases[] = {{5, 5}, {-3, 0}, {11, 10}, {std::nanf(""), 0}, {INFINITY, 10}, {-INFINITY, 0}, {10, 10}};
    for (const Case& c : cases) {
        ctx.setParamFloat(static_cast<unsigned>(i), c.in);
        EXPECT_EQ(ctx.getParamFloat(i), c.stored) << c.in;
    }
    ctx.setParamFloat(static_cast<unsigned>(ctx.getParamCount()), 3);  // past the end: ignored
    EXPECT_EQ(ctx.getParamCount(), 1);
    EXPECT_EQ(ctx.getParamIndex(ParamID::getID("PARAM_CLAMP")), i);
    // Looking up an unknown ID is not a pure query: it adds the parameter and returns its new
    // index, here 1, so the count grows from 1 to 2.
    EXPECT_EQ(ctx.getParamIndex(ParamID::getID("PARAM_OTHER")), 1);
    EXPECT_EQ(ctx.getParamCount(), 2);
}

TEST(ModelContextParams, SaveAndLoadCoverTheParametersTheyKnow) {
    ModelContext ctx(nullptr);
    ctx.addFloatParam(ParamID::getID("S0"), 1, -10, 10);
    ctx.addFloatParam(ParamID::getID("S1"), 2, -10, 10);
    ctx.saveParam();
    ctx.addFloatParam(ParamID::getID("S2"), 3, -10, 10);
    // All three values are overwritten so that the load below shows which ones the snapshot
    // covers: the first two return to 1 and 2, the third keeps -5.
    for (int i = 0; i < 3; ++i) ctx.setParamFloat(static_cast<unsigned>(i), -5);
    ctx.loadParam();  // two saved values, three parameters
    EXPECT_EQ(ctx.getParamFloat(0), 1.f);
    EXPECT_EQ(ctx.getParamFloat(1), 2.f);
    EXPECT_EQ(ctx.getParamFloat(2), -5.f);
    ctx.setParamFloat(2, 7);
    ctx.saveParam();  // extends the snapshot
    ctx.setParamFloat(2, 0);
    ctx.loadParam();
    EXPECT_EQ(ctx.getParamFloat(2), 7.f);
}

TEST(ModelContextParams, ChangeFlagsFollowTheValues) {
    ModelContext ctx(nullptr);
    ctx.addFloatParam(ParamID::getID("F0"), 1, 0, 10);
    ctx.addFloatParam(ParamID::getID("F1"), 1, 0, 10);
    EXPECT_TRUE(ctx.requireSetup());
    EXPECT_TRUE(ctx.isParamUpdated(0));  // new parameters start changed
    // Marking and then clearing ends the initial state in which everything counts as changed. The
    // checks after it depend on this order.
    ctx.markChangedParams();
    ctx.clearChangedParams();
    EXPECT_FALSE(ctx.requireSetup());
    EXPECT_FALSE(ctx.isParamUpdated(0));
    ctx.setParamFloat(1, 1);  // the same value
    ctx.setParamFloat(0, 4);
    // Marking compares current values with the earlier ones: parameter 0 went from 1 to 4 and is
    // flagged, while parameter 1 was set to the 1 it already had and is not.
    ctx.markChangedParams();
    EXPECT_TRUE(ctx.isParamUpdated(0));
    EXPECT_FALSE(ctx.isParamUpdated(1));
}

// ---------------------------------------------------------------- motion text

TEST(MtnWriter, WritesSettingsAndTracksTheMotionReaderTakes) {
    fixture::MtnDesc d;
    d.comment = "blink";
    d.fps = 30;
    d.fadeIn = 500;
    d.trackFadeOut = {{"PARAM_ANGLE_X", 200}};
    // The tracks cover a plain parameter, a visibility and a layout name. The last one holds a
    // very small and a large number, which default formatting would tend to write with an
    // exponent.
    d.tracks = {{"PARAM_ANGLE_X", {0, 10, 20.5f}}, {"VISIBLE:ARM", {1, 0}}, {"LAYOUT:X", {0.00001f, -1234567.f}}};
    const std::string text = fixture::writeMtn(d);
    // The whole text is compared because order matters here: comment, settings, per-track fades,
    // then tracks in the order given. No general fade-out was set, so no line for it appears.
    EXPECT_EQ(text,
              "# blink\n$fps=30\n$fadein=500\n$fadeout:PARAM_ANGLE_X=200\nPARAM_ANGLE_X=0,10,20.5\nVISIBLE:ARM=1,0\n"
              "LAYOUT:X=0.00001,-1234567\n");
    // Every number reads back whole with the runtime's own number reader.
    for (float v : {0.00001f, -1234567.f, 20.5f, -0.f, 3.25f, 1e-7f}) {
        const std::string s = fixture::formatMtnNumber(v);
        // The number must be written in plain decimals.
        EXPECT_EQ(s.find('e'), std::string::npos) << s;
        int end = 0;
        const float back = UtString::strToFloat(s.data(), static_cast<int>(s.size()), 0, &end);
        // The end position has to equal the length; a smaller value means that the reader stopped
        // at a character it doesn't know.
        EXPECT_EQ(end, static_cast<int>(s.size())) << s;
        // The tolerance grows with the value and has a fixed floor. For -1234567 it is about 12.3,
        // while for 1e-7 the floor of 1e-6 decides.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-5 + 1e-6) << s;
    }
}
