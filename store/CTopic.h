#pragma once

#include "common/WinTypes.h"

#include <QString>

class CFolderSet;

// One box: a folder of papers with its name, the editor layout its papers are
// shown with, its colours, its identifier and its type. While a sub-folder of
// the box is open in its place, the current name and folder name that
// sub-box; Name and Path keep the box itself.
class CTopic
{
public:
    enum Type { Ordinary = 0, Trash = 1, Temporary = 2 };

    CTopic();

    const QString &GetName() const { return m_strName; }
    void SetName(const QString &name);
    const QString &GetPath() const { return m_strPath; }
    void SetPath(const QString &path);
    const QString &GetCurrentName() const { return m_bSubBox ? m_strCurrentName : m_strName; }
    void SetCurrentName(const QString &name) { m_strCurrentName = name; }
    const QString &GetCurrentPath() const { return m_bSubBox ? m_strCurrentPath : m_strPath; }
    void SetCurrentPath(const QString &path) { m_strCurrentPath = path; }
    int IsSubBoxOpen() const { return m_bSubBox; }
    void SetSubBoxOpen(int open) { m_bSubBox = open; }

    int GetColor() const { return m_nColor; }
    void SetColor(int color) { m_nColor = color; }
    const QString &GetFont() const { return m_strFont; }
    void SetFont(const QString &font) { m_strFont = font; }
    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int size) { m_nFontSize = size; }
    int GetEditColor() const { return m_nEditColor; }
    void SetEditColor(int scheme) { m_nEditColor = scheme; }
    int GetReturn() const { return m_nReturn; }
    void SetReturn(int style) { m_nReturn = style; }
    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    int GetSort() const { return m_nSort; }
    void SetSort(int sort) { m_nSort = sort; }
    int GetHeader() const { return m_nHeader; }
    void SetHeader(int on) { m_nHeader = on; }
    int GetLineNum() const { return m_nLineNum; }
    void SetLineNum(int on) { m_nLineNum = on; }
    int GetEof() const { return m_nEof; }
    void SetEof(int on) { m_nEof = on; }
    COLORREF GetKeikoColor() const { return m_crKeiko; }
    void SetKeikoColor(COLORREF color) { m_crKeiko = color; }
    COLORREF GetTrayColor() const { return m_crTray; }
    void SetTrayColor(COLORREF color) { m_crTray = color; }
    int GetSchedule() const { return m_nSchedule; }
    void SetSchedule(int on) { m_nSchedule = on; }
    int GetSpace() const { return m_nSpace; }
    void SetSpace(int on) { m_nSpace = on; }
    int GetSpaceHalf() const { return m_nSpaceHalf; }
    void SetSpaceHalf(int on) { m_nSpaceHalf = on; }
    int GetTab() const { return m_nTab; }
    void SetTab(int on) { m_nTab = on; }

    // Gives the box a fresh identifier: never 0, and held by no box of boxes.
    void CreateID(const CFolderSet &boxes);

private:
    QString m_strName;
    QString m_strPath;
    QString m_strCurrentName;
    QString m_strCurrentPath;
    int m_nColor = 0; // legacy colour index; 10 marked the trash box
    QString m_strFont;
    int m_nFontSize = 14;
    int m_nEditColor = 0;
    int m_nReturn = 1;
    int m_nID = -1;
    int m_nType = Ordinary;
    int m_nSort = 0;
    int m_nHeader = 1;
    int m_nLineNum = 0;
    int m_nEof = 0;
    COLORREF m_crKeiko = 0xC080FF;
    COLORREF m_crTray = 0;
    int m_bSubBox = 0; // never saved
    int m_nSchedule = 0;
    int m_nSpace = 0;
    int m_nSpaceHalf = 0;
    int m_nTab = 0;
};
