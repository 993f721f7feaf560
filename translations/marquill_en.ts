<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BarcodeDataDialog</name>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>固定文本</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>外部数据</source>
        <translation>External data</translation>
    </message>
</context>
<context>
    <name>BarcodeDialog</name>
    <message>
        <source>%1位，步长%2，%3至%4</source>
        <translation>%1 digits, step %2, %3 to %4</translation>
    </message>
    <message>
        <source>，递减</source>
        <translation>, counting down</translation>
    </message>
    <message>
        <source>，循环</source>
        <translation>, wraps around</translation>
    </message>
    <message>
        <source>，每个数值额外重复%1次</source>
        <translation>, each value repeated %1 more times</translation>
    </message>
    <message>
        <source>（标签上已没有这个外部数据元素）</source>
        <translation> (this external data element is no longer on the label)</translation>
    </message>
    <message>
        <source>（外部数据部分按它的元素现在显示的内容编码）</source>
        <translation> (external data parts are encoded from what their elements show now)</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>输入的数据格式不对：</source>
        <translation>The data entered is not valid: </translation>
    </message>
    <message>
        <source>导入背景图失败!</source>
        <translation>The picture could not be loaded.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>序列号将回到 %1，已打印的序号会重复。继续？</source>
        <translation>The serial number goes back to %1, and numbers already printed will repeat. Continue?</translation>
    </message>
</context>
<context>
    <name>BarcodeDialogs</name>
    <message>
        <source>条码数据太长：条码数据最多%1个字节，现在有%2个字节。请在“数据格式”中缩短数据。</source>
        <translation>The barcode data is too long: it holds at most %1 bytes and has %2. Shorten the data under “Data format”.</translation>
    </message>
    <message>
        <source>条码数据太长：第%1段最多%2个字节，现在有%3个字节。请把它分成几段。</source>
        <translation>The barcode data is too long: part %1 holds at most %2 bytes and has %3. Split it into several parts.</translation>
    </message>
    <message>
        <source>第%1列（%2）</source>
        <translation>Column %1 (%2)</translation>
    </message>
    <message>
        <source>第%1列</source>
        <translation>Column %1</translation>
    </message>
    <message>
        <source>代码池：%1</source>
        <translation>Code pool: %1</translation>
    </message>
    <message>
        <source>表格文件：%1</source>
        <translation>Spreadsheet: %1</translation>
    </message>
    <message>
        <source>，表单：%1</source>
        <translation>, sheet: %1</translation>
    </message>
    <message>
        <source>，%1</source>
        <translation>, %1</translation>
    </message>
</context>
<context>
    <name>BarcodeWindows</name>
    <message>
        <source>退出</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>流水号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>外部数据元素</source>
        <translation>External data element</translation>
    </message>
    <message>
        <source>没有外部数据元素</source>
        <translation>No external data element</translation>
    </message>
    <message>
        <source>元素列表</source>
        <translation>Element list</translation>
    </message>
    <message>
        <source>条码数据类型</source>
        <translation>Barcode data type</translation>
    </message>
    <message>
        <source>数据类型</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>数据类型 </source>
        <translation>Data type </translation>
    </message>
    <message>
        <source>数据 </source>
        <translation>Data </translation>
    </message>
    <message>
        <source>属性 </source>
        <translation>Properties </translation>
    </message>
    <message>
        <source>条码属性编辑框</source>
        <translation>Barcode properties</translation>
    </message>
    <message>
        <source>条码类型</source>
        <translation>Symbology</translation>
    </message>
    <message>
        <source>条码高度</source>
        <translation>Barcode height</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>条码数据</source>
        <translation>Barcode data</translation>
    </message>
    <message>
        <source>框线宽度</source>
        <translation>Border width</translation>
    </message>
    <message>
        <source>数据格式</source>
        <translation>Data format</translation>
    </message>
    <message>
        <source>模块点数</source>
        <translation>Module size</translation>
    </message>
    <message>
        <source>纠错等级</source>
        <translation>Error correction level</translation>
    </message>
    <message>
        <source>长方形</source>
        <translation>Rectangular</translation>
    </message>
    <message>
        <source>数据组成</source>
        <translation>Data parts</translation>
    </message>
    <message>
        <source>双击一行打开这一部分的设置</source>
        <translation>Double-click a row to open the settings of that part</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>条码预览</source>
        <translation>Barcode preview</translation>
    </message>
    <message>
        <source>字型</source>
        <translation>Font…</translation>
    </message>
</context>
<context>
    <name>Canvas</name>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>分布</source>
        <translation>Distribute</translation>
    </message>
    <message>
        <source>叠放次序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>调整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>喷印速度</source>
        <translation>Print speed</translation>
    </message>
    <message>
        <source>喷印延迟</source>
        <translation>Print delay</translation>
    </message>
    <message>
        <source>编辑区宽度</source>
        <translation>Edit area width</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>代码池：%1，每次喷印取下一个空闲代码</source>
        <translation>Code pool: %1; each print takes the next free code</translation>
    </message>
    <message>
        <source>表格文件：%1
表单：%2
第%3列（%4），下次喷印第%5行，到第%6行为止</source>
        <translation>Spreadsheet: %1
Sheet: %2
Column %3 (%4); the next print takes row %5, up to row %6</translation>
    </message>
    <message>
        <source>新建%1</source>
        <translation>New %1</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>你选择的文件不存在</source>
        <translation>The file you chose does not exist</translation>
    </message>
    <message>
        <source>只能加载一个Excel文档</source>
        <translation>Only one spreadsheet can be loaded</translation>
    </message>
    <message>
        <source>不能放置条码：</source>
        <translation>Cannot place the barcode: </translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>远程字段：%1，每次喷印取喷印站最后收到的值</source>
        <translation>Remote field: %1, each print takes the value the station last received</translation>
    </message>
</context>
<context>
    <name>CanvasAccessible</name>
    <message>
        <source>放置元素</source>
        <translation>Place element</translation>
    </message>
    <message>
        <source>编辑元素</source>
        <translation>Edit element</translation>
    </message>
    <message>
        <source>删除元素</source>
        <translation>Delete element</translation>
    </message>
    <message>
        <source>下一个元素</source>
        <translation>Next element</translation>
    </message>
    <message>
        <source>上一个元素</source>
        <translation>Previous element</translation>
    </message>
    <message>
        <source>标签编辑区</source>
        <translation>Label edit area</translation>
    </message>
</context>
<context>
    <name>CanvasView</name>
    <message>
        <source>标签编辑区</source>
        <translation>Label edit area</translation>
    </message>
    <message>
        <source>水平滚动条</source>
        <translation>Horizontal scroll bar</translation>
    </message>
    <message>
        <source>垂直滚动条</source>
        <translation>Vertical scroll bar</translation>
    </message>
</context>
<context>
    <name>Choosers</name>
    <message>
        <source>常规</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>粗斜体</source>
        <translation>Bold italic</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字形</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>删除线</source>
        <translation>Strikeout</translation>
    </message>
    <message>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>示例</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>AaBbYyZz 喷码标签</source>
        <translation>AaBbYyZz coding label</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CounterFields</name>
    <message>
        <source>字元长度是%1，只能输入%1位数字。</source>
        <translation>The length is %1 digits: enter at most %1 digits.</translation>
    </message>
    <message>
        <source>每个数值额外重复的次数：2 表示每个数值喷印三次</source>
        <translation>How many more times each value is printed: 2 prints each value three times</translation>
    </message>
    <message>
        <source>（重复%1）</source>
        <translation> (repeat %1)</translation>
    </message>
</context>
<context>
    <name>DateFields</name>
    <message>
        <source>年</source>
        <translation>years</translation>
    </message>
    <message>
        <source>月</source>
        <translation>months</translation>
    </message>
    <message>
        <source>周</source>
        <translation>weeks</translation>
    </message>
    <message>
        <source>日</source>
        <translation>days</translation>
    </message>
</context>
<context>
    <name>DialogKit</name>
    <message>
        <source>旋转</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>0度</source>
        <translation>0°</translation>
    </message>
    <message>
        <source>90度</source>
        <translation>90°</translation>
    </message>
    <message>
        <source>180度</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>270度</source>
        <translation>270°</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Editor</name>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>喷印选项</source>
        <translation>Print options</translation>
    </message>
    <message>
        <source>没有数据可以喷印</source>
        <translation>There is nothing to print</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>编辑区宽度</source>
        <translation>Edit area width</translation>
    </message>
    <message>
        <source>换算分辨率</source>
        <translation>Convert resolution</translation>
    </message>
</context>
<context>
    <name>ElementPane</name>
    <message>
        <source>元素</source>
        <translation>Elements</translation>
    </message>
</context>
<context>
    <name>ElementWindows</name>
    <message>
        <source>固定文本</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>图形图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>图片预览</source>
        <translation>Picture preview</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>Add picture…</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>度量衡控件</source>
        <translation>Measurement element</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>串口选择:</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>测量数据位数</source>
        <translation>Measured value digits</translation>
    </message>
</context>
<context>
    <name>ExternalDataDialog</name>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>请输入代码池的名称。</source>
        <translation>Enter the name of the code pool.</translation>
    </message>
    <message>
        <source>请选择要导入的代码文件或表格文件。</source>
        <translation>Choose the code file or the spreadsheet to import.</translation>
    </message>
    <message>
        <source>代码没有导入：</source>
        <translation>The codes were not imported: </translation>
    </message>
    <message>
        <source>代码池“%1”导入了%2个代码，%3个已在池中的重复代码没有导入。</source>
        <translation>Code pool “%1” imported %2 codes; %3 duplicates already in the pool were not imported.</translation>
    </message>
    <message>
        <source>代码池“%1”导入了%2个代码。</source>
        <translation>Code pool “%1” imported %2 codes.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>表格文件(*.xls *.xlsx *.csv)|*.xls;*.xlsx;*.csv|xls文件(*.xls)|*.xls|xlsx文件(*.xlsx)|*.xlsx|csv文件(*.csv)|*.csv|所有文件(*.*)|*.*|</source>
        <translation>Spreadsheets (*.xls *.xlsx *.csv)|*.xls;*.xlsx;*.csv|xls files (*.xls)|*.xls|xlsx files (*.xlsx)|*.xlsx|csv files (*.csv)|*.csv|All files (*.*)|*.*|</translation>
    </message>
    <message>
        <source>%1（剩余 %2）</source>
        <translation>%1 (%2 left)</translation>
    </message>
    <message>
        <source>作业存储打不开：</source>
        <translation>The job store cannot be opened: </translation>
    </message>
    <message>
        <source>作业存储中没有代码池（marquill-cli pool import）</source>
        <translation>The job store has no code pool (marquill-cli pool import)</translation>
    </message>
    <message>
        <source>你选择的文件不存在</source>
        <translation>The file you chose does not exist</translation>
    </message>
    <message>
        <source>请选择表单名</source>
        <translation>Choose a sheet</translation>
    </message>
    <message>
        <source>请选择文件名</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>请选择代码池</source>
        <translation>Choose a code pool</translation>
    </message>
    <message>
        <source>不能从小于零的行开始喷印</source>
        <translation>Printing cannot start from a row below zero</translation>
    </message>
    <message>
        <source>行从1数起，不能从第0行开始喷印</source>
        <translation>Rows count from 1: printing cannot start from row 0</translation>
    </message>
    <message>
        <source>你要喷印的行数大于数据库中的行数了</source>
        <translation>There are fewer rows in the data than you want to print</translation>
    </message>
    <message>
        <source>起始喷印行数大于终止喷印行数</source>
        <translation>The first row to print is after the last one</translation>
    </message>
    <message>
        <source>正在解析中，请稍候</source>
        <translation>Reading the data, please wait</translation>
    </message>
    <message>
        <source>请输入远程字段的名称</source>
        <translation>Enter the remote field's name</translation>
    </message>
    <message>
        <source>远程字段的名称只能由字母、数字、下划线、连字符和点组成，最多64个字符</source>
        <translation>A remote field's name holds letters, digits, underscores, hyphens and dots only, at most 64 characters</translation>
    </message>
</context>
<context>
    <name>ExternalDataWindow</name>
    <message>
        <source>外部数据</source>
        <translation>External data</translation>
    </message>
    <message>
        <source>表格文件</source>
        <translation>Spreadsheet</translation>
    </message>
    <message>
        <source>代码池</source>
        <translation>Code pool</translation>
    </message>
    <message>
        <source>加载路径：</source>
        <translation>Path:</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>表单名：</source>
        <translation>Sheet:</translation>
    </message>
    <message>
        <source>表单列表</source>
        <translation>Sheets</translation>
    </message>
    <message>
        <source>列：</source>
        <translation>Column:</translation>
    </message>
    <message>
        <source>起始行：</source>
        <translation>First row:</translation>
    </message>
    <message>
        <source>终止行：</source>
        <translation>Last row:</translation>
    </message>
    <message>
        <source>代码池列表</source>
        <translation>Code pools</translation>
    </message>
    <message>
        <source>导入代码...</source>
        <translation>Import codes…</translation>
    </message>
    <message>
        <source>把代码文件或表格的一列导入作业存储的代码池</source>
        <translation>Import a code file or a spreadsheet column into a code pool of the job store</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>字型选择</source>
        <translation>Choose font…</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>代码池的名称里有GBK不能表示的字符。</source>
        <translation>The code pool&apos;s name has characters that GBK cannot represent.</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>表单名里有GBK不能表示的字符。</source>
        <translation>The sheet name has characters that GBK cannot represent.</translation>
    </message>
    <message>
        <source>起始行和终止行只能是整数。</source>
        <translation>The first and the last row must be whole numbers.</translation>
    </message>
    <message>
        <source>代码文件(*.txt *.csv *.xls *.xlsx)|*.txt;*.csv;*.xls;*.xlsx|所有文件(*.*)|*.*|</source>
        <translation>Code files (*.txt *.csv *.xls *.xlsx)|*.txt;*.csv;*.xls;*.xlsx|All files (*.*)|*.*|</translation>
    </message>
    <message>
        <source>远程字段</source>
        <translation>Remote field</translation>
    </message>
    <message>
        <source>每次喷印取喷印站为这个字段最后收到的值（批号、日期等由生产系统下发）</source>
        <translation>Each print takes the value the station last received for this field (a lot, a date sent by the plant's systems)</translation>
    </message>
    <message>
        <source>字段名称：</source>
        <translation>Field name:</translation>
    </message>
</context>
<context>
    <name>ExternalPartDialog</name>
    <message>
        <source>标签上没有外部数据元素。请先放一个外部数据元素（表格的一列或代码池），条码的这一部分才能取它喷印的内容。</source>
        <translation>The label has no external data element. Place one first (a spreadsheet column or a code pool), so that this part of the barcode can take what it prints.</translation>
    </message>
</context>
<context>
    <name>FontChooserDialog</name>
    <message>
        <source>这个字体的名称太长或含有GBK无法表示的字符，不能用作标签的字体，请选择其他字体。</source>
        <translation>This font&apos;s name is too long or has characters GBK cannot represent, so a label cannot use it. Choose another font.</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>FontLibrary</name>
    <message>
        <source>文件类型(*.hzk)|*.hzk||</source>
        <translation>Font libraries (*.hzk)|*.hzk||</translation>
    </message>
</context>
<context>
    <name>FontLibraryWindows</name>
    <message>
        <source>字库正在输出，请等它完成或先取消！</source>
        <translation>A font library is being written out; wait for it to finish or cancel it first.</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>字库文件没有保存。</source>
        <translation>The font library file was not saved.</translation>
    </message>
</context>
<context>
    <name>FontOutputDialog</name>
    <message>
        <source>英文字符</source>
        <translation>Latin characters</translation>
    </message>
    <message>
        <source>中文字符</source>
        <translation>Chinese characters</translation>
    </message>
    <message>
        <source>点阵字符</source>
        <translation>Dot matrix characters</translation>
    </message>
    <message>
        <source>输入的字符不是GBK字符，不能放进字库！</source>
        <translation>The characters entered are not GBK characters and cannot go into a font library.</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>字的个数不够，还需输入%1个字！</source>
        <translation>Not enough characters: enter %1 more.</translation>
    </message>
    <message>
        <source>共有%1个字符</source>
        <translation>%1 characters</translation>
    </message>
    <message>
        <source>还可输入%1个字</source>
        <translation>%1 more characters can be entered</translation>
    </message>
</context>
<context>
    <name>FontOutputWindow</name>
    <message>
        <source>字库输出</source>
        <translation>Font library output</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>字符类型</source>
        <translation>Character type</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>字库文字</source>
        <translation>Font library characters</translation>
    </message>
    <message>
        <source>点阵预览</source>
        <translation>Dot matrix preview</translation>
    </message>
    <message>
        <source>输出到文件</source>
        <translation>Write to a file</translation>
    </message>
    <message>
        <source>输出到串口</source>
        <translation>Send to the serial port</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>FontTaskWindow</name>
    <message>
        <source>字库输出进度</source>
        <translation>Font library output progress</translation>
    </message>
    <message>
        <source>生成字库</source>
        <translation>Generate font library</translation>
    </message>
    <message>
        <source>下载到机器</source>
        <translation>Download to the machine</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>GbkEntry</name>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>不能输入字符 %1：标签文字只能使用GBK字符集中的字符，这个字符无法保存。</source>
        <translation>The character %1 cannot be entered: label texts use only characters of the GBK character set, and this one cannot be saved.</translation>
    </message>
    <message>
        <source>文字太长：这里最多只能输入%1个字节（一个汉字占两个字节）。</source>
        <translation>The text is too long: at most %1 bytes fit here (a Chinese character takes two).</translation>
    </message>
    <message>
        <source>不能使用这个文件：它的路径中有GBK字符集无法表示的字符 %1，请把文件改名或移到其他文件夹后再选择。</source>
        <translation>This file cannot be used: its path has the character %1, which GBK cannot represent. Rename the file or move it to another folder, then choose it again.</translation>
    </message>
</context>
<context>
    <name>JobPreview</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>MainFrame</name>
    <message>
        <source>不能打开文档 </source>
        <translation>Cannot open the document </translation>
    </message>
    <message>
        <source>不能保存文档：</source>
        <translation>Cannot save the document: </translation>
    </message>
</context>
<context>
    <name>ManualWindow</name>
    <message>
        <source>使用手册</source>
        <translation>User manual</translation>
    </message>
    <message>
        <source>找不到使用手册（manual.md）。</source>
        <translation>The user manual (manual.md) cannot be found.</translation>
    </message>
</context>
<context>
    <name>MatrixPreview</name>
    <message>
        <source>点阵预览</source>
        <translation>Dot matrix preview</translation>
    </message>
</context>
<context>
    <name>MeasureDialog</name>
    <message>
        <source>串口%1已由第%2台机器使用，请为测量仪器选择另一个串口。</source>
        <translation>Serial port %1 is used by machine %2; choose another serial port for the measuring instrument.</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>OutputView</name>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
</context>
<context>
    <name>Panels</name>
    <message>
        <source>日期时间格式</source>
        <translation>Date and time format</translation>
    </message>
    <message>
        <source>有效日期</source>
        <translation>Expiry date</translation>
    </message>
    <message>
        <source>有效日期数量</source>
        <translation>Expiry amount</translation>
    </message>
    <message>
        <source>有效日期单位</source>
        <translation>Expiry unit</translation>
    </message>
    <message>
        <source>字元长度</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>目前数值</source>
        <translation>Current value</translation>
    </message>
    <message>
        <source>最小数值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大数值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>间隔数值</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>重复次数</source>
        <translation>Repeats</translation>
    </message>
    <message>
        <source>连接字元</source>
        <translation>Joining text</translation>
    </message>
    <message>
        <source>递减</source>
        <translation>Count down</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Wrap around</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>测试结果</source>
        <translation>Test result</translation>
    </message>
</context>
<context>
    <name>PictureDialog</name>
    <message>
        <source>Bitmaps Files(*.bmp)|*.bmp|PNG图片(*.png)|*.png|</source>
        <translation>Bitmap files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|</translation>
    </message>
    <message>
        <source>你选择的文件不存在</source>
        <translation>The file you chose does not exist</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>导入背景图失败!</source>
        <translation>The picture could not be loaded.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>PlantCalendarDialog</name>
    <message>
        <source>第%1个班次</source>
        <translation>Shift %1</translation>
    </message>
    <message>
        <source>换日时间的格式不对，应为 HH:MM（00:00 到 23:59）</source>
        <translation>The day change time is not valid: write it as HH:MM (00:00 to 23:59)</translation>
    </message>
    <message>
        <source>%1没有代码</source>
        <translation>%1 has no code</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1的开始时间格式不对，应为 HH:MM（00:00 到 23:59）</source>
        <translation>The start time of %1 is not valid: write it as HH:MM (00:00 to 23:59)</translation>
    </message>
    <message>
        <source>生产日期 %1，班次 %2</source>
        <translation>Production date %1, shift %2</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>不能保存设置：%1</source>
        <translation>Cannot save the settings: %1</translation>
    </message>
</context>
<context>
    <name>PlantCalendarWindow</name>
    <message>
        <source>日期与班次设置</source>
        <translation>Dates and shifts</translation>
    </message>
    <message>
        <source>换日时间</source>
        <translation>Day change time</translation>
    </message>
    <message>
        <source>按日历月计算月偏移</source>
        <translation>Count month offsets in calendar months</translation>
    </message>
    <message>
        <source>班次</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>班次%1代码</source>
        <translation>Shift %1 code</translation>
    </message>
    <message>
        <source>班次%1开始时间</source>
        <translation>Shift %1 start time</translation>
    </message>
    <message>
        <source>按当前设置</source>
        <translation>With the current settings</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PrintCommands</name>
    <message>
        <source>喷印记录写不进文件，喷印已停止：%1</source>
        <translation>The print journal could not be written, and printing stopped: %1</translation>
    </message>
    <message>
        <source>喷印记录写不进作业存储，喷印已停止：%1</source>
        <translation>The print record could not be written to the job store, and printing stopped: %1</translation>
    </message>
    <message>
        <source>以下喷印已发送，但机器没有确认，请检查这些产品：</source>
        <translation>These prints were sent but the machines did not confirm them; check these products:</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>喷印选项</source>
        <translation>Print options</translation>
    </message>
    <message>
        <source>设备打印中，请终止设备打印！</source>
        <translation>The machines are printing; stop them first.</translation>
    </message>
    <message>
        <source>作业存储打不开，不能喷印：%1</source>
        <translation>The job store cannot be opened, so nothing can be printed: %1</translation>
    </message>
    <message>
        <source>标签的标识没有写进文件，作业存储按路径认它：%1</source>
        <translation>The label&apos;s identity was not written into its file; the job store knows it by its path: %1</translation>
    </message>
    <message>
        <source>本次喷印会重复这个标签已经喷印过的内容：%1。
要从作业存储记下的位置接着往下印吗？</source>
        <translation>This run would print again what this label has already printed: %1.
Continue from the position the job store recorded?</translation>
    </message>
    <message>
        <source>接着往下印</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>不印</source>
        <translation>Don&apos;t print</translation>
    </message>
    <message>
        <source>打印到文件</source>
        <translation>Print to file</translation>
    </message>
    <message>
        <source>文件保存完毕！</source>
        <translation>File saved.</translation>
    </message>
    <message>
        <source>文件没有保存。</source>
        <translation>The file was not saved.</translation>
    </message>
    <message>
        <source>喷印位置没有保留：%1</source>
        <translation>The print position was not kept: %1</translation>
    </message>
    <message>
        <source>保留喷印位置</source>
        <translation>Keep the print position</translation>
    </message>
    <message>
        <source>作业存储没有记下保存的喷印位置：%1</source>
        <translation>The job store did not record the saved print position: %1</translation>
    </message>
    <message>
        <source>正在等待机器停止喷印，然后关闭程序。。。</source>
        <translation>Waiting for the machines to stop printing, then closing…</translation>
    </message>
    <message>
        <source>计数器和表格行已从文档里的数值重新开始，作业存储记下了这是有意的。</source>
        <translation>The counters and rows started again from the document&apos;s values; the job store noted that this was on purpose.</translation>
    </message>
    <message>
        <source>计数器和表格行将从文档里的数值重新开始，不接着作业存储记下的位置：已经喷印过的序号会再喷印一次。作业存储会记下这是有意重新开始的。继续？</source>
        <translation>The counters and rows will start again from the document&apos;s values instead of where the job store left them: serial numbers already printed will be printed again. The job store will note that this restart is on purpose. Continue?</translation>
    </message>
    <message>
        <source>重新开始</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PrintFile</name>
    <message>
        <source>文件类型(*.hdx)|*.hdx||</source>
        <translation>Print files (*.hdx)|*.hdx||</translation>
    </message>
</context>
<context>
    <name>PrintJobWindow</name>
    <message>
        <source>喷印头%1</source>
        <translation>Head %1</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>机器状态</source>
        <translation>Machine status</translation>
    </message>
    <message>
        <source>超出喷印区域</source>
        <translation>Outside the print area</translation>
    </message>
    <message>
        <source>未核对的喷印</source>
        <translation>Unchecked prints</translation>
    </message>
    <message>
        <source>核对...</source>
        <translation>Check…</translation>
    </message>
    <message>
        <source>开始打印</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>回复记录</source>
        <translation>Replies</translation>
    </message>
    <message>
        <source>记录到文件...</source>
        <translation>Log to file…</translation>
    </message>
    <message>
        <source>把每次喷印的内容逐条记录到一个文件里</source>
        <translation>Log what each print holds to a file, one line a print</translation>
    </message>
    <message>
        <source>喷印记录</source>
        <translation>Print log</translation>
    </message>
    <message>
        <source>作业存储没有记下这次核对</source>
        <translation>The job store did not record this check</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>字库正在输出，请等它完成或先取消！</source>
        <translation>A font library is being written out; wait for it to finish or cancel it first.</translation>
    </message>
    <message>
        <source>喷印记录写不进文件，以后的喷印不再记录：</source>
        <translation>The print log cannot be written to its file; later prints are not logged: </translation>
    </message>
    <message>
        <source>喷印记录文件打不开：</source>
        <translation>The print log file cannot be opened: </translation>
    </message>
    <message>
        <source>喷印记录(*.jsonl)|*.jsonl||</source>
        <translation>Print logs (*.jsonl)|*.jsonl||</translation>
    </message>
    <message>
        <source>扫描器</source>
        <translation>Scanner</translation>
    </message>
</context>
<context>
    <name>PrintOptionRanges</name>
    <message>
        <source>编辑区宽度</source>
        <translation>Edit area width</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>喷印延迟</source>
        <translation>Print delay</translation>
    </message>
    <message>
        <source>喷印速度</source>
        <translation>Print speed</translation>
    </message>
    <message>
        <source>毫米/秒</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>吐墨次数</source>
        <translation>Spits</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>待机清喷头</source>
        <translation>Clean heads when idle</translation>
    </message>
    <message>
        <source>连续喷印</source>
        <translation>Continuous printing</translation>
    </message>
    <message>
        <source>加速喷印率</source>
        <translation>Print speed-up</translation>
    </message>
    <message>
        <source>喷印偏移</source>
        <translation>Print offset</translation>
    </message>
    <message>
        <source>%1：%2 到 %3 %4</source>
        <translation>%1: %2 to %3 %4</translation>
    </message>
</context>
<context>
    <name>PrintOptionsDialog</name>
    <message>
        <source>自动更新喷印内容时编辑区宽度至多 %1 毫米，%2 已改为 %1</source>
        <translation>While the print content updates automatically the edit area is at most %1 mm wide; %2 was changed to %1</translation>
    </message>
    <message>
        <source>编辑区宽度至多 %1 毫米，%2 已改为 %1</source>
        <translation>The edit area is at most %1 mm wide; %2 was changed to %1</translation>
    </message>
    <message>
        <source>喷印头%1 </source>
        <translation>Head %1 </translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>编辑区不能为零或者不能小于零</source>
        <translation>The edit area cannot be zero or less</translation>
    </message>
    <message>
        <source>喷印速度不能为零或者不能小于零</source>
        <translation>The print speed cannot be zero or less</translation>
    </message>
    <message>
        <source>数值超出范围。</source>
        <translation>The value is out of range.</translation>
    </message>
    <message>
        <source>请输入一个整数。</source>
        <translation>Enter a whole number.</translation>
    </message>
    <message>
        <source>距离应在0到1000个产品之间</source>
        <translation>The distance must be 0 to 1000 products</translation>
    </message>
    <message>
        <source>连续失败停机次数应在0到1000之间</source>
        <translation>The failures in a row that stop the line must be 0 to 1000</translation>
    </message>
    <message>
        <source>第%1台扫描器：%2</source>
        <translation>Scanner %1: %2</translation>
    </message>
    <message>
        <source>扫描器的设置没有写进配置文件：%1</source>
        <translation>The scanner settings were not written to the configuration file: %1</translation>
    </message>
</context>
<context>
    <name>PrintOptionsWindow</name>
    <message>
        <source>喷印头%1</source>
        <translation>Head %1</translation>
    </message>
    <message>
        <source>喷印选项</source>
        <translation>Print options</translation>
    </message>
    <message>
        <source>编辑区宽度(mm)</source>
        <translation>Edit area width (mm)</translation>
    </message>
    <message>
        <source>喷印延迟(mm)</source>
        <translation>Print delay (mm)</translation>
    </message>
    <message>
        <source>喷印速度(mm)</source>
        <translation>Print speed (mm)</translation>
    </message>
    <message>
        <source>吐墨次数</source>
        <translation>Spits</translation>
    </message>
    <message>
        <source>待机(mm)清喷头</source>
        <translation>Clean heads when idle (mm)</translation>
    </message>
    <message>
        <source>连续喷印(mm)</source>
        <translation>Continuous printing (mm)</translation>
    </message>
    <message>
        <source>加速喷印率(%)</source>
        <translation>Print speed-up (%)</translation>
    </message>
    <message>
        <source>编码器</source>
        <translation>Encoder</translation>
    </message>
    <message>
        <source>自动更新喷印内容</source>
        <translation>Update the print content automatically</translation>
    </message>
    <message>
        <source>上下颠倒喷印</source>
        <translation>Print upside down</translation>
    </message>
    <message>
        <source>作业存储...</source>
        <translation>Job store…</translation>
    </message>
    <message>
        <source>选择喷印头</source>
        <translation>Choose heads</translation>
    </message>
    <message>
        <source>上下颠倒</source>
        <translation>Upside down</translation>
    </message>
    <message>
        <source>左右相反</source>
        <translation>Mirrored</translation>
    </message>
    <message>
        <source>喷印偏移(mm)</source>
        <translation>Print offset (mm)</translation>
    </message>
    <message>
        <source>Com口</source>
        <translation>COM port</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>扫描器</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>读取失败字符串</source>
        <translation>No-read text</translation>
    </message>
    <message>
        <source>连续失败停机</source>
        <translation>Stop after failures</translation>
    </message>
    <message>
        <source>喷印头后面的扫描器：串口号（经端口映射），或扫描器自己的服务器 tcp:主机:端口；空着就是没有扫描器</source>
        <translation>The scanner behind the head: a port number (through the port map), or the scanner&apos;s own server tcp:HOST:PORT; empty for none</translation>
    </message>
    <message>
        <source>喷印头和扫描器之间有几个产品</source>
        <translation>How many products lie between the head and the scanner</translation>
    </message>
    <message>
        <source>连续这么多个产品没有通过校验就停机；0 为不停机</source>
        <translation>Stop the line after this many products in a row fail; 0 never stops</translation>
    </message>
</context>
<context>
    <name>PrintWindows</name>
    <message>
        <source>编辑区宽度</source>
        <translation>Edit area width</translation>
    </message>
</context>
<context>
    <name>QtFrameDialogs</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>标签文件(*.hd);;所有文件(*)</source>
        <translation>Label files (*.hd);;All files (*)</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>标签文件(*.hd)</source>
        <translation>Label files (*.hd)</translation>
    </message>
    <message>
        <source>是否保存对“%1”的更改？</source>
        <translation>Save the changes to “%1”?</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>不保存(&amp;N)</source>
        <translation>&amp;Don&apos;t save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存(S)</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存(N)</source>
        <translation>Don&apos;t save</translation>
    </message>
</context>
<context>
    <name>QtUi</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QuickPanel</name>
    <message>
        <source>%1（未安装，用替代字体显示）</source>
        <translation>%1 (not installed, shown in a substitute font)</translation>
    </message>
</context>
<context>
    <name>QuickPanelWindow</name>
    <message>
        <source>快速设定</source>
        <translation>Quick settings</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>喷印速度</source>
        <translation>Print speed</translation>
    </message>
    <message>
        <source>喷印延迟</source>
        <translation>Print delay</translation>
    </message>
    <message>
        <source>编辑区宽度</source>
        <translation>Edit area width</translation>
    </message>
    <message>
        <source>毫米/秒</source>
        <translation>mm/s</translation>
    </message>
</context>
<context>
    <name>ReplyWords</name>
    <message>
        <source>握手</source>
        <translation>handshake</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>parameters</translation>
    </message>
    <message>
        <source>请求数据</source>
        <translation>data request</translation>
    </message>
    <message>
        <source>打印完成</source>
        <translation>printed</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>重发</source>
        <translation>resend</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ResolutionChange</name>
    <message>
        <source>这个标签是在程序记下分辨率之前保存的，不知道它是按多少像素每英寸做的。它是按现在的%1像素每英寸做的吗？
选“是”，标签记下%1像素每英寸（保存后不再问），以后在别的分辨率下会拒绝喷印；选“不知道”，它照旧在任何分辨率下都按现在的排法喷印。</source>
        <translation>This label was saved before the program kept the resolution a label is made at. Was it made at the present %1 pixels per inch?
Yes: the label keeps %1 pixels per inch (not asked again once it is saved) and is refused at other resolutions. Don&apos;t know: it prints at any resolution laid out as now, as before.</translation>
    </message>
    <message>
        <source>这个标签是按%1像素每英寸做的，现在是%2像素每英寸。换算成%2像素每英寸会：</source>
        <translation>This label was made at %1 pixels per inch; the program now uses %2. Converting it to %2 pixels per inch:</translation>
    </message>
    <message>
        <source>·每个元素在标签上的位置和大小乘以%1，喷印出来的位置和大小不变；</source>
        <translation>• multiplies each element&apos;s place and size on the label by %1, so the prints keep their places and sizes;</translation>
    </message>
    <message>
        <source>·第%1个元素（%2）的字号从%3像素变成%4像素；</source>
        <translation>• changes the font size of element %1 (%2) from %3 to %4 pixels;</translation>
    </message>
    <message>
        <source>·第%1个元素（条码）的条高从%2像素变成%3像素；</source>
        <translation>• changes the bar height of element %1 (barcode) from %2 to %3 pixels;</translation>
    </message>
    <message>
        <source>·条码的模块仍是原来的整点数，条码照样能读；</source>
        <translation>• keeps the barcodes&apos; modules whole dots, so the codes still read;</translation>
    </message>
    <message>
        <source>换算后标签记下%1像素每英寸，撤销可以换回。</source>
        <translation>Afterwards the label keeps %1 pixels per inch; Undo converts it back.</translation>
    </message>
</context>
<context>
    <name>RunPanel</name>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>下发参数</source>
        <translation>Sending parameters</translation>
    </message>
    <message>
        <source>喷印中</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>没有应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>第%1台机器（串口%2）</source>
        <translation>Machine %1 (serial port %2)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1断开连接</source>
        <translation>%1 disconnected</translation>
    </message>
    <message>
        <source>%1没有应答，通讯中断，请检查机器</source>
        <translation>%1 did not answer: communication lost, check the machine</translation>
    </message>
    <message>
        <source>通讯中断，请检查机器</source>
        <translation>Communication lost, check the machines</translation>
    </message>
    <message>
        <source>已喷印%1个，喷印结束</source>
        <translation>%1 printed, printing finished</translation>
    </message>
    <message>
        <source>喷印完毕</source>
        <translation>Printing complete</translation>
    </message>
    <message>
        <source>喷印停止</source>
        <translation>Printing stopped</translation>
    </message>
    <message>
        <source>（还没有）</source>
        <translation>(none yet)</translation>
    </message>
    <message>
        <source>第%1台扫描器：最后读到 %2&#x3000;已校验%3&#x3000;不符%4&#x3000;未读到%5&#x3000;读取率%6%</source>
        <translation>Scanner %1: last read %2   verified %3   mismatch %4   no read %5   read rate %6%</translation>
    </message>
</context>
<context>
    <name>RunPanelWindow</name>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>开始打印</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>打印数量</source>
        <translation>Number of prints</translation>
    </message>
    <message>
        <source>不限</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>喷印这么多个产品后自动停止；0 为不限</source>
        <translation>Stop by itself after printing this many products; 0 for no limit</translation>
    </message>
    <message>
        <source>已确认</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>每台机器都确认喷印了的产品数</source>
        <translation>Products every machine has confirmed printing</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>已发送、机器没有确认的喷印，请检查这些产品：</source>
        <translation>Prints sent and not confirmed by the machines; check these products:</translation>
    </message>
    <message>
        <source>未确认的喷印</source>
        <translation>Unconfirmed prints</translation>
    </message>
    <message>
        <source>重新计数…</source>
        <translation>Restart counters…</translation>
    </message>
    <message>
        <source>从文档里的计数器和表格行重新开始喷印，不接着作业存储记下的位置；作业存储会记下这是有意的</source>
        <translation>Print from the document&apos;s counters and rows again instead of where the job store left them; the job store notes that this is on purpose</translation>
    </message>
    <message>
        <source>扫描器</source>
        <translation>Scanner</translation>
    </message>
</context>
<context>
    <name>StoreSettingsWindow</name>
    <message>
        <source>作业存储</source>
        <translation>Job store</translation>
    </message>
    <message>
        <source>存储地址</source>
        <translation>Store address</translation>
    </message>
    <message>
        <source>工位名称</source>
        <translation>Station name</translation>
    </message>
    <message>
        <source>sqlite:文件 或 postgresql://...；空着用默认的存储。多个工位共用计数、数据行和代码池时，填同一个 PostgreSQL 地址。</source>
        <translation>sqlite:FILE or postgresql://...; leave it empty for the default store. Stations that share counts, data rows and code pools enter the same PostgreSQL address.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>作业存储的设置没有保存：%1</source>
        <translation>The job store settings were not saved: %1</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>WindowMessages</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>mq::BarcodeWindow</name>
    <message>
        <source>二维码的大小由数据和模块点数决定</source>
        <translation>The size of a 2D code follows from its data and its module size</translation>
    </message>
    <message>
        <source>条码库不可用，无法预览</source>
        <translation>The barcode library is not available; no preview</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mq::CanvasView</name>
    <message>
        <source>正在读取表格……</source>
        <translation>Reading the spreadsheet…</translation>
    </message>
    <message>
        <source>未选中元素</source>
        <translation>No element selected</translation>
    </message>
    <message>
        <source>固定文本</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>图形图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>外部数据</source>
        <translation>External data</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>条码文字</source>
        <translation>Barcode text</translation>
    </message>
    <message>
        <source>度量衡</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>，位置 %1 毫米, %2 毫米</source>
        <translation>, at %1 mm, %2 mm</translation>
    </message>
    <message>
        <source>，已锁定</source>
        <translation>, locked</translation>
    </message>
</context>
<context>
    <name>mq::ElementPane</name>
    <message>
        <source>图形文件</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>固定文本</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>外部数据</source>
        <translation>External data</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>单击后在标签编辑区点击放置%1</source>
        <translation>Click, then click in the label edit area to place a %1 element</translation>
    </message>
</context>
<context>
    <name>mq::ElementWindow</name>
    <message>
        <source>字型</source>
        <translation>Font…</translation>
    </message>
</context>
<context>
    <name>mq::ExternalDataWindow</name>
    <message>
        <source>导入代码</source>
        <translation>Import codes</translation>
    </message>
    <message>
        <source>代码池名称</source>
        <translation>Code pool name</translation>
    </message>
    <message>
        <source>代码文件</source>
        <translation>Code file</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>表格的列</source>
        <translation>Spreadsheet column</translation>
    </message>
    <message>
        <source>第一个表单</source>
        <translation>First sheet</translation>
    </message>
    <message>
        <source>表单名</source>
        <translation>Sheet name</translation>
    </message>
    <message>
        <source>代码文件每行一个代码；表格取一列的代码。池中已有的代码不再导入。</source>
        <translation>A code file holds one code per line; a spreadsheet gives the codes of one column. Codes already in the pool are not imported again.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mq::FontLibraryWindows</name>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
</context>
<context>
    <name>mq::FontTaskWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>第%1台机器（串口%2）</source>
        <translation>Machine %1 (serial port %2)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Cancelling</translation>
    </message>
</context>
<context>
    <name>mq::MainFrame</name>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>新建(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为(&amp;A)...</source>
        <translation>Save &amp;as…</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>打印到文件(&amp;F)</source>
        <translation>Print to &amp;file</translation>
    </message>
    <message>
        <source>打印到文件</source>
        <translation>Print to file</translation>
    </message>
    <message>
        <source>打印(&amp;P)</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>喷印选项(&amp;I)...</source>
        <translation>Pr&amp;int options…</translation>
    </message>
    <message>
        <source>喷印选项</source>
        <translation>Print options</translation>
    </message>
    <message>
        <source>日期与班次设置(&amp;D)...</source>
        <translation>&amp;Dates and shifts…</translation>
    </message>
    <message>
        <source>日期与班次设置</source>
        <translation>Dates and shifts</translation>
    </message>
    <message>
        <source>输出文字文件(&amp;T)</source>
        <translation>Fon&amp;t library…</translation>
    </message>
    <message>
        <source>输出文字文件</source>
        <translation>Font library</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除(&amp;D)	Del</source>
        <translation>&amp;Delete	Del</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>顶端对齐</source>
        <translation>Align top</translation>
    </message>
    <message>
        <source>底端对齐</source>
        <translation>Align bottom</translation>
    </message>
    <message>
        <source>左右居中</source>
        <translation>Centre horizontally</translation>
    </message>
    <message>
        <source>上下居中</source>
        <translation>Centre vertically</translation>
    </message>
    <message>
        <source>横向等距分布</source>
        <translation>Distribute horizontally</translation>
    </message>
    <message>
        <source>纵向等距分布</source>
        <translation>Distribute vertically</translation>
    </message>
    <message>
        <source>上移一层</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>下移一层</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>置于顶层</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>置于底层</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>快速定制工具</source>
        <translation>Quick settings</translation>
    </message>
    <message>
        <source>显示表格数据</source>
        <translation>Show spreadsheet values</translation>
    </message>
    <message>
        <source>外部数据元素显示下一次喷印的表格内容</source>
        <translation>External data elements show the spreadsheet values of the next print</translation>
    </message>
    <message>
        <source>方格</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>固定文本</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>图形图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>外部数据</source>
        <translation>External data</translation>
    </message>
    <message>
        <source>条码数据</source>
        <translation>Barcode data</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>工具栏(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status bar</translation>
    </message>
    <message>
        <source>状态栏</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>分辨率 </source>
        <translation>Resolution </translation>
    </message>
    <message>
        <source>跟随桌面</source>
        <translation>As the desktop</translation>
    </message>
    <message>
        <source>语言的更改在下次启动时生效。</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>下次启动时生效</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>使用手册(&amp;M)</source>
        <translation>User &amp;manual</translation>
    </message>
    <message>
        <source>使用手册</source>
        <translation>User manual</translation>
    </message>
    <message>
        <source>关于 Marquill(&amp;A)...</source>
        <translation>&amp;About Marquill…</translation>
    </message>
    <message>
        <source>关于 Marquill</source>
        <translation>About Marquill</translation>
    </message>
    <message>
        <source>下一窗格</source>
        <translation>Next pane</translation>
    </message>
    <message>
        <source>上一窗格</source>
        <translation>Previous pane</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>叠放次序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <source>画笔工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>分辨率(&amp;R)</source>
        <translation>&amp;Resolution</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>语言(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>鼠标坐标</source>
        <translation>Mouse position</translation>
    </message>
    <message>
        <source>超出喷印区域</source>
        <translation>Outside the print area</translation>
    </message>
    <message>
        <source>撤销：%1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>重做：%1</source>
        <translation>Redo: %1</translation>
    </message>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Marquill 0.1 版
喷码机标签编辑与喷印</source>
        <translation>Marquill version 0.1
Label editing and printing for coding printers</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>要把它换算成%1像素每英寸吗？不换算，它在这个分辨率下不能喷印。</source>
        <translation>Convert it to %1 pixels per inch? Unconverted, it cannot be printed at this resolution.</translation>
    </message>
    <message>
        <source>换算</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>不换算</source>
        <translation>Do not convert</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>不知道</source>
        <translation>Don&apos;t know</translation>
    </message>
</context>
<context>
    <name>mq::MatrixPreview</name>
    <message>
        <source>%1个字，%2点高</source>
        <translation>%1 characters, %2 dots high</translation>
    </message>
</context>
<context>
    <name>mq::PlantCalendarWindow</name>
    <message>
        <source>现在：</source>
        <translation>Now: </translation>
    </message>
</context>
<context>
    <name>mq::PortLamp</name>
    <message>
        <source>串口已打开</source>
        <translation>Serial port open</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Serial port closed</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>mq::PrintJobWindow</name>
    <message>
        <source>这个标签有%1个喷印已发送但没有确认，还没有核对，请检查这些产品。</source>
        <translation>This label has %1 prints that were sent but never confirmed nor checked; check these products.</translation>
    </message>
    <message>
        <source>核对喷印</source>
        <translation>Check prints</translation>
    </message>
    <message>
        <source>选中在产品上核对过的喷印，说明它印上了没有：</source>
        <translation>Select a print checked on the product and say whether it was printed:</translation>
    </message>
    <message>
        <source>待核对的喷印</source>
        <translation>Prints to check</translation>
    </message>
    <message>
        <source>已喷印</source>
        <translation>Printed</translation>
    </message>
    <message>
        <source>未喷印</source>
        <translation>Not printed</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>喷印头%1：</source>
        <translation>Head %1:</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>本次喷印准备了%1个喷印内容。作业存储已记下计数器和外部数据的位置，下次喷印从那里接着往下，不重复序号。要把这个位置也写进文档吗？</source>
        <translation>This run prepared %1 prints. The job store has recorded where the counters and the external data stand, and the next run continues from there without repeating a number. Write this position into the document as well?</translation>
    </message>
    <message>
        <source>本次喷印准备了%1个喷印内容。要把计数器和外部数据的位置留在文档里，下次喷印接着往下、不重复序号吗？</source>
        <translation>This run prepared %1 prints. Keep where the counters and the external data stand in the document, so that the next run continues without repeating a number?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>不写进文档</source>
        <translation>Don&apos;t write to the document</translation>
    </message>
    <message>
        <source>不保留</source>
        <translation>Don&apos;t keep</translation>
    </message>
    <message>
        <source>记录到文件</source>
        <translation>Log to file</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop logging</translation>
    </message>
    <message>
        <source>记录到文件...</source>
        <translation>Log to file…</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>把每次喷印的内容逐条记录到一个文件里</source>
        <translation>Log what each print holds to a file, one line a print</translation>
    </message>
    <message>
        <source>每次喷印的内容正在记录到：%1</source>
        <translation>Each print is being logged to: %1</translation>
    </message>
</context>
<context>
    <name>mq::RunPanelWindow</name>
    <message>
        <source>已确认：%1</source>
        <translation>Confirmed: %1</translation>
    </message>
</context>
</TS>
