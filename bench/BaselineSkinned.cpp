// The benchmark's skinned yardstick: what a window like the settings window cannot do
// without. It starts GDI+, draws the same background picture and the texts the settings
// window shows in its first paint, in the same face and sizes, once into a bitmap, and
// paints the window from that bitmap. Nothing is read from XML; WM_CLOSE ends it.
//
//   BaselineSkinned <width> <height> <picture file>
#include <windows.h>
#include <gdiplus.h>

#include "bench/BaselineShow.h"

namespace {

// A text of the first paint: its box in window pixels, its size in pixels, bold or not.
struct ShownText {
  int x, y, width, height;
  float size;
  bool bold;
  LPCWSTR text;
};

const ShownText kShownTexts[] = {
    {42, 0, 358, 44, 14, true, L"Tessamond 设置中心"},
    {1, 56, 150, 40, 14, false, L"启动项设置"},
    {1, 96, 150, 40, 14, false, L"开机小助手"},
    {1, 136, 150, 40, 14, false, L"浏览器防护"},
    {1, 176, 150, 40, 14, false, L"漏洞修复方式"},
    {1, 216, 150, 40, 14, false, L"补丁保存设置"},
    {1, 256, 150, 40, 14, false, L"软件自启动提醒"},
    {1, 296, 150, 40, 14, false, L"自我保护"},
    {180, 60, 468, 24, 15, true, L"开机小助手"},
    {200, 96, 448, 24, 13, false, L"开机后提示本次开机所用的时间"},
    {199, 122, 449, 22, 12, false, L"电脑启动完成后，在屏幕右下角显示开机用时和优化建议。"},
    {180, 165, 468, 24, 15, true, L"浏览器防护"},
    {200, 201, 448, 24, 13, false, L"浏览器主页或默认搜索被修改时提示我"},
    {199, 227, 449, 22, 12, false, L"发现程序篡改浏览器设置时立即提醒，并可一键恢复。"},
    {199, 249, 449, 22, 12, false, L"对系统中安装的常用浏览器均有效。"},
    {180, 315, 468, 24, 15, true, L"漏洞修复方式"},
    {200, 349, 448, 24, 13, false, L"发现高危漏洞时自动修复（推荐）"},
    {200, 377, 448, 24, 13, false, L"发现漏洞时提醒我，由我决定是否修复"},
    {168, 410, 92, 30, 13, false, L"恢复默认"},
    {484, 410, 88, 30, 13, false, L"确定"},
    {580, 410, 88, 30, 13, false, L"取消"},
};

constexpr LPCWSTR kFace = L"微软雅黑";

bool DrawSkinned(HDC target, int width, int height, LPCWSTR picturePath) {
  Gdiplus::Bitmap picture(picturePath);
  if (picture.GetLastStatus() != Gdiplus::Ok) return false;
  Gdiplus::Graphics graphics(target);
  graphics.DrawImage(&picture, Gdiplus::Rect(0, 0, width, height));
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  Gdiplus::StringFormat format;
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0x33, 0x33, 0x33));
  for (const ShownText& shown : kShownTexts) {
    const Gdiplus::Font font(kFace, shown.size, shown.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                             Gdiplus::UnitPixel);
    const Gdiplus::RectF box(float(shown.x), float(shown.y), float(shown.width), float(shown.height));
    graphics.DrawString(shown.text, -1, &font, box, &format, &brush);
  }
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int width = 0;
  int height = 0;
  wchar_t picturePath[MAX_PATH] = L"";
  if (!bench::ReadBaselineSize(width, height, picturePath, MAX_PATH) || picturePath[0] == L'\0') return 1;

  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  DWORD* pixels = nullptr;
  HBITMAP picture = bench::MakeSurface(width, height, &pixels);
  HDC pictureDc = CreateCompatibleDC(nullptr);
  if (picture == nullptr || pictureDc == nullptr) return 1;
  HGDIOBJ previous = SelectObject(pictureDc, picture);
  int result = 1;
  if (DrawSkinned(pictureDc, width, height, picturePath)) result = bench::ShowPicture(instance, pictureDc, width, height);
  SelectObject(pictureDc, previous);
  DeleteObject(picture);
  DeleteDC(pictureDc);
  Gdiplus::GdiplusShutdown(token);
  return result;
}
