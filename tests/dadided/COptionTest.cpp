#include "dadided/COption.h"

#include "platform/gui/Prompt.h"
#include "tests/dadided/BoxListFixture.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

class COptionTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        writeBoxes({{"標準", 1000}, {"仕事", 7}});
    }
    void TearDown() override
    {
        VopaSet &settings = VopaSet::instance();
        for (const char *key : {"HookKeys2", "IMEControl", "GetApd", "UseDropDlg", "SelectAvailData", "ImgAbs",
                                "IEExtMenu", "Popup"})
            settings.removeValue("Setting", QLatin1String(key));
        BoxListFixture::TearDown();
    }

    Prompt::Script script;
    QStringList &prompts = script.texts;
};

} // namespace

TEST_F(COptionTest, OpensWithTheStoredSettings)
{
    VopaSet &settings = VopaSet::instance();
    settings.writeInt("Setting", "UseDropDlg", 0);
    settings.writeInt("Setting", "ImgAbs", 1); // the retired absolute paths show as relative
    settings.writeInt("Setting", "FixTray", 1);
    settings.writeInt("Setting", "GetTray", 7);
    COption dialog;
    EXPECT_FALSE(dialog.CheckBox(1005)->isChecked());
    EXPECT_FALSE(dialog.CheckBox(1013)->isEnabled());
    EXPECT_TRUE(dialog.CheckBox(1015)->isChecked());
    EXPECT_EQ(dialog.ImageStorage()->currentIndex(), 0);
    EXPECT_EQ(dialog.TargetBox()->count(), 3);
    EXPECT_EQ(dialog.TargetBox()->currentText(), QStringLiteral("仕事 に固定"));
    EXPECT_EQ(dialog.KeyList(0)->currentText(), QStringLiteral("K"));
    EXPECT_EQ(dialog.ModifierList(1)->currentText(), QStringLiteral("Alt"));

    settings.writeInt("Setting", "GetTray", 999); // no such box: the first box
    COption other;
    EXPECT_EQ(other.TargetBox()->currentIndex(), 1);
}

TEST_F(COptionTest, OkStoresEverything)
{
    COption dialog;
    dialog.KeyList(0)->setCurrentIndex(0); // なし
    dialog.KeyList(5)->setCurrentIndex(HookKeyTable::KeyItemOfVirtualKey(0x71));
    dialog.ModifierList(5)->setCurrentIndex(1);
    dialog.ImageStorage()->setCurrentIndex(1);
    dialog.TargetBox()->setCurrentIndex(2);
    dialog.CheckBox(1175)->setChecked(true);
    dialog.accept();

    VopaSet &settings = VopaSet::instance();
    const HookKeyTable::Table keys = HookKeyTable::LoadHookKeys();
    EXPECT_EQ(keys[0].vk, -1);
    EXPECT_EQ(keys[5].vk, 0x71);
    EXPECT_EQ(keys[5].modifier, 1);
    EXPECT_EQ(settings.getBinary("Setting", "HookKeys2").value_or(QByteArray()).size(), 96);
    EXPECT_EQ(settings.getInt("Setting", "ImgAbs", -1), 2);
    EXPECT_EQ(settings.getInt("Setting", "FixTray", -1), 1);
    EXPECT_EQ(settings.getInt("Setting", "GetTray", -1), 7);
    EXPECT_EQ(settings.getInt("Setting", "IMEControl", -1), 1);
    EXPECT_EQ(settings.getInt("Setting", "Popup", -1), 1);

    COption beginner;
    beginner.OnBeginnerSettings();
    beginner.accept();
    EXPECT_EQ(settings.getInt("Setting", "IMEControl", -1), 0);
    EXPECT_EQ(settings.getInt("Setting", "FixTray", -1), 0);
    EXPECT_EQ(settings.getInt("Setting", "GetTray", -1), 7); // kept
    EXPECT_EQ(settings.getInt("Setting", "ImgAbs", -1), 0);
    EXPECT_EQ(HookKeyTable::LoadHookKeys()[5].vk, 0x71); // the keys stay
}

TEST_F(COptionTest, TheCleanerIsNotHere)
{
    COption dialog;
    dialog.OnCleaner();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Vopaクリーナーが起動できません")});
}
